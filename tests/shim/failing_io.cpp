// Loaded into csidl with LD_PRELOAD: makes one of its reads or writes fail, as a real system may.
// CSIDL_FAIL names the failure:
//   first_printf  the first printf fails with ENOSPC, having written nothing; later ones work
//   later_read    a read returns the file's first line, and the read after it fails with EIO
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool failing(const char *failure)
{
    const char *chosen = std::getenv("CSIDL_FAIL");
    return chosen != nullptr && std::strcmp(chosen, failure) == 0;
}

bool s_printed = false;

int failing_vprintf(const char *format, std::va_list arguments)
{
    if (failing("first_printf") && !s_printed) {
        s_printed = true;
        errno = ENOSPC;
        return -1;
    }
    return std::vprintf(format, arguments);
}

int s_reads = 0;

ssize_t failing_read(int fd, void *buffer, std::size_t size)
{
    if (!failing("later_read")) {
        return syscall(SYS_read, fd, buffer, size);
    }
    if (++s_reads > 1) {
        errno = EIO;
        return -1;
    }
    const auto n = static_cast<ssize_t>(syscall(SYS_read, fd, buffer, size));
    const void *newline = n > 0 ? std::memchr(buffer, '\n', static_cast<std::size_t>(n)) : nullptr;
    return newline == nullptr
               ? n
               : static_cast<const char *>(newline) - static_cast<char *>(buffer) + 1;
}

}  // namespace

extern "C" {
int printf(const char *format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int result = failing_vprintf(format, arguments);
    va_end(arguments);
    return result;
}

// The printf that a build with _FORTIFY_SOURCE calls.
int __printf_chk(int /*flag*/, const char *format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    const int result = failing_vprintf(format, arguments);
    va_end(arguments);
    return result;
}

ssize_t read(int fd, void *buffer, std::size_t size) { return failing_read(fd, buffer, size); }

// The read that a build with _FORTIFY_SOURCE calls where it knows the buffer's size.
ssize_t __read_chk(int fd, void *buffer, std::size_t size, std::size_t /*buffer_size*/)
{
    return failing_read(fd, buffer, size);
}
}
