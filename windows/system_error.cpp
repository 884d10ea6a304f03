#include "system_error.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

void clear_system_error()
{
    SetLastError(ERROR_SUCCESS);
    _doserrno = 0;
    errno = 0;
}

// The C runtime keeps the system's code of its last failed call in _doserrno, cleared before
// each write: after a short write it takes GetLastError(), which may still hold an earlier
// lookup's code. Where it is none, WriteFile succeeded but wrote less than it was given, which a
// file does when its disk is full.
unsigned long last_system_error()
{
    const unsigned long code = _doserrno;
    return code != 0 ? code : static_cast<unsigned long>(ERROR_DISK_FULL);
}

// The system's text ends in a full stop and a line end, which the error's line has already.
template <typename Character> std::size_t without_line_end(const Character *text, std::size_t size)
{
    while (size > 0 && (text[size - 1] == '\r' || text[size - 1] == '\n' || text[size - 1] == ' ' ||
                        text[size - 1] == '.')) {
        --size;
    }
    return size;
}

}  // namespace

// Through the C runtime, in its text mode, so that each newline goes out as CR LF; in as few
// writes as its buffer takes. Should the runtime refuse the buffer, its own writes the same bytes.
// A C runtime may fail a flush and say so only in the stream's error flag.
unsigned long write_report(const char *report, std::size_t size)
{
    static char s_output[8192];
    (void)std::setvbuf(stdout, s_output, _IOFBF, sizeof s_output);
    unsigned long error = 0;
    clear_system_error();
    if (std::fwrite(report, 1, size, stdout) != size) {
        error = last_system_error();
    }
    clear_system_error();
    if (std::fflush(stdout) != 0 && error == 0) {
        error = last_system_error();
    }
    if (std::ferror(stdout) != 0 && error == 0) {
        error = last_system_error();
    }
    return error;
}

const char *system_error_text(unsigned long error, char (&buffer)[256])
{
    DWORD size = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                error, 0, buffer, sizeof buffer, nullptr);
    size = static_cast<DWORD>(without_line_end(buffer, size));
    if (size == 0) {
        return "unknown error";
    }
    buffer[size] = '\0';
    return buffer;
}

// A console shows bytes in its own code page (the OEM one), not the ANSI one that FormatMessageA
// words in: it gets the line in UTF-16, whatever its language. A file or a pipe gets the ANSI
// bytes, as every other program's errors there are.
void print_system_error(const char *what, unsigned long error)
{
    const HANDLE output = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (output == INVALID_HANDLE_VALUE || output == nullptr ||
        GetConsoleMode(output, &mode) == FALSE) {
        char text[256];
        (void)std::fprintf(stderr, "csidl: %s: %s\n", what, system_error_text(error, text));
        return;
    }
    static const char prefix[] = "csidl: ";
    wchar_t line[384];
    std::size_t length = 0;
    for (const char *part : {prefix, what, ": "}) {
        for (; *part != '\0' && length < 128; ++part) {
            line[length++] = static_cast<unsigned char>(*part);  // ASCII, our own words
        }
    }
    const std::size_t room = sizeof line / sizeof line[0] - length - 2;
    const DWORD size =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, line + length, static_cast<DWORD>(room), nullptr);
    const std::size_t text = without_line_end(line + length, size);
    if (text == 0) {
        for (const char *part = "unknown error"; *part != '\0'; ++part) {
            line[length++] = *part;
        }
    }
    length += text;
    line[length++] = '\r';
    line[length++] = '\n';
    DWORD written = 0;
    (void)WriteConsoleW(output, line, static_cast<DWORD>(length), &written, nullptr);
}
