#include "system_error.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

unsigned long write_report(const char *report, std::size_t size)
{
    while (size > 0) {
        errno = 0;  // so that a failure names its own error, never an earlier call's
        const ssize_t written = write(STDOUT_FILENO, report, size);
        if (written > 0) {
            report += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // A parent may leave standard output non-blocking (a pipe it shares): a full pipe is
        // no failed write. Wait until it can take more, and go on.
        pollfd output = {STDOUT_FILENO, POLLOUT, 0};
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            (poll(&output, 1, -1) >= 0 || errno == EINTR)) {
            continue;
        }
        return errno != 0 ? static_cast<unsigned long>(errno) : EIO;
    }
    return 0;
}

const char *system_error_text(unsigned long error, [[maybe_unused]] char (&buffer)[256])
{
    return std::strerror(static_cast<int>(error));
}

void print_system_error(const char *what, unsigned long error)
{
    char text[256];
    (void)std::fprintf(stderr, "csidl: %s: %s\n", what, system_error_text(error, text));
}
