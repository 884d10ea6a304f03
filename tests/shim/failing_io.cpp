// Loaded into csidl with LD_PRELOAD: makes its reads, writes and opens behave as a real system's
// may. CSIDL_FAIL names the behaviour, and CSIDL_FILE the file that some of them use:
//   first_write       the first line's write fails with ENOSPC, having written nothing; later
//                     ones work
//   two_errors        the first line's write fails with ENOSPC and the fifth's with EIO; the
//                     others work
//   later_read        a read returns the file's first line, and the read after it fails with EIO
//   one_byte_reads    every read returns one byte at most
//   interrupted_read  every other read is interrupted by a signal (EINTR) before it reads
//   file_grows        the first read appends a line to CSIDL_FILE first, as another writer may
//   replaced          an open of a file named user-dirs.dirs renames CSIDL_FILE over it first
//   log_opens         every open writes the path it opens, one a line, to CSIDL_FILE
#include <fcntl.h>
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

const char *named_file() { return std::getenv("CSIDL_FILE"); }

// The system's own calls, past any wrapper of the C library (and past this library's own).
int real_open(const char *path, int flags, mode_t mode)
{
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

ssize_t real_read(int fd, void *buffer, std::size_t size)
{
    return syscall(SYS_read, fd, buffer, size);
}

int s_writes = 0;

// The report's lines go out through fputs.
int failing_fputs(const char *text, FILE *stream)
{
    ++s_writes;
    if ((failing("first_write") || failing("two_errors")) && s_writes == 1) {
        errno = ENOSPC;
        return EOF;
    }
    if (failing("two_errors") && s_writes == 5) {
        errno = EIO;
        return EOF;
    }
    return std::fwrite(text, 1, std::strlen(text), stream) == std::strlen(text) ? 0 : EOF;
}

int s_reads = 0;

ssize_t failing_read(int fd, void *buffer, std::size_t size)
{
    ++s_reads;
    if (failing("later_read")) {
        if (s_reads > 1) {
            errno = EIO;
            return -1;
        }
        const ssize_t n = real_read(fd, buffer, size);
        const void *newline =
            n > 0 ? std::memchr(buffer, '\n', static_cast<std::size_t>(n)) : nullptr;
        return newline == nullptr
                   ? n
                   : static_cast<const char *>(newline) - static_cast<char *>(buffer) + 1;
    }
    if (failing("one_byte_reads")) {
        return real_read(fd, buffer, size < 1 ? size : 1);
    }
    if (failing("interrupted_read") && s_reads % 2 == 1) {
        errno = EINTR;
        return -1;
    }
    if (failing("file_grows") && s_reads == 1) {
        const int writer = real_open(named_file(), O_WRONLY | O_APPEND, 0);
        if (writer < 0 || write(writer, "x\n", 2) != 2 || close(writer) != 0) {
            std::abort();
        }
    }
    return real_read(fd, buffer, size);
}

int failing_open(const char *path, int flags, mode_t mode)
{
    if (failing("replaced")) {
        const char *base = std::strrchr(path, '/');
        if (base != nullptr && std::strcmp(base, "/user-dirs.dirs") == 0 &&
            std::rename(named_file(), path) != 0) {
            std::abort();
        }
    }
    if (failing("log_opens")) {
        const int log = real_open(named_file(), O_WRONLY | O_APPEND | O_CREAT, 0600);
        const std::size_t length = std::strlen(path);
        if (log < 0 || write(log, path, length) != static_cast<ssize_t>(length) ||
            write(log, "\n", 1) != 1 || close(log) != 0) {
            std::abort();
        }
    }
    return real_open(path, flags, mode);
}

mode_t mode_of(int flags, std::va_list arguments)
{
    return (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {
int fputs(const char *text, FILE *stream) { return failing_fputs(text, stream); }

ssize_t read(int fd, void *buffer, std::size_t size) { return failing_read(fd, buffer, size); }

// The read that a build with _FORTIFY_SOURCE calls where it knows the buffer's size.
ssize_t __read_chk(int fd, void *buffer, std::size_t size, std::size_t /*buffer_size*/)
{
    return failing_read(fd, buffer, size);
}

int open(const char *path, int flags, ...)
{
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_of(flags, arguments);
    va_end(arguments);
    return failing_open(path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    std::va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_of(flags, arguments);
    va_end(arguments);
    return failing_open(path, flags, mode);
}
}
