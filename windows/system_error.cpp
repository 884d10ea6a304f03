#include "system_error.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>

void clear_system_error()
{
    SetLastError(ERROR_SUCCESS);
    _doserrno = 0;
    errno = 0;
}

// The C runtime keeps the system's code of its last failed call in _doserrno, cleared before
// each write. Where it is none, WriteFile succeeded but wrote less than it was given, which a
// file does when its disk is full.
unsigned long last_system_error()
{
    const unsigned long code = _doserrno;
    return code != 0 ? code : static_cast<unsigned long>(ERROR_DISK_FULL);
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
