#include "system_error.h"

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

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
    // The system's texts end in a full stop and a line end, which the error's line has already.
    while (size > 0 && (buffer[size - 1] == '\r' || buffer[size - 1] == '\n' ||
                        buffer[size - 1] == ' ' || buffer[size - 1] == '.')) {
        --size;
    }
    if (size == 0) {
        return "unknown error";
    }
    buffer[size] = '\0';
    return buffer;
}
