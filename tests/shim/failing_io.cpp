// Loaded into csidl with LD_PRELOAD: makes its reads, writes and opens behave as a real system's
// may. CSIDL_FAIL names the behaviours, separated by commas, and CSIDL_FILE the file that some of
// them use:
//   first_write       the first write to standard output fails, having written nothing, with
//                     ENOSPC or the error numbered CSIDL_ERRNO (with CSIDL_ERRNO=kept, errno as
//                     it was); later ones work
//   two_errors        the first write to standard output fails with ENOSPC, and every later one
//                     with EIO
//   short_writes      every write to standard output writes 100 bytes at most, and every other
//                     one is interrupted by a signal (EINTR) before it writes
//   later_read        a read returns the file's first line, and the read after it fails with EIO
//   one_byte_reads    every read returns one byte at most
//   interrupted_read  every other read is interrupted by a signal (EINTR) before it reads
//   file_grows        the first read appends a line to CSIDL_FILE first, as another writer may
//   file_shrinks      the first read cuts CSIDL_FILE to its first 40 bytes first, as another writer
//                     may
//   replaced          the first open of a file named user-dirs.dirs renames CSIDL_FILE over it
//                     first, as xdg-user-dirs-update does; with no_proc, the first open that
//                     reads it, after the look at it (a stat, which this library does not see)
//   keeps_replaced    every open of a file named user-dirs.dirs writes CSIDL_FILE anew and renames
//                     it over that file first; replaced_4_times, the first 4 such opens only
//   no_proc           opens below /proc/self/fd fail with ENOENT, as where /proc is not mounted
//   few_descriptors   at start, the process may hold 3 descriptors, so that no open succeeds
//   log_opens         every open that reads writes the device and inode it opened, as
//                     "DEVICE:INODE" a line, to CSIDL_FILE
//   fstat_fails       every fstat after the first fails with EIO
//   deleted           the first open that reads a file named user-dirs.dirs removes it first, as
//                     another process may between the look at it and the open
//   grows_after_end   the first read that finds a file's end appends 70,000 bytes to CSIDL_FILE
//                     after it, as another writer may right then
//   full_pipe         the first write to standard output finds it full (EAGAIN), as a
//                     non-blocking pipe may be
//   poll_fails        every poll fails with ENOMEM

// This library defines the C library's own functions, which a build with _FORTIFY_SOURCE (a
// distribution's) would otherwise declare as inline wrappers of their own.
#undef _FORTIFY_SOURCE

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
    const std::size_t length = std::strlen(failure);
    for (const char *p = chosen; p != nullptr && *p != '\0'; p = std::strchr(p, ',')) {
        p += *p == ',' ? 1 : 0;
        if (std::strncmp(p, failure, length) == 0 && (p[length] == ',' || p[length] == '\0')) {
            return true;
        }
    }
    return false;
}

const char *named_file() { return std::getenv("CSIDL_FILE"); }

// The system's own calls, past any wrapper of the C library (and past this library's own).
int real_open(const char *path, int flags, mode_t mode)
{
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

ssize_t real_read(int fd, void *buffer, std::size_t size, off_t offset)
{
    return syscall(SYS_pread64, fd, buffer, size, offset);
}

ssize_t real_write(int fd, const void *data, std::size_t size)
{
    return syscall(SYS_write, fd, data, size);
}

int real_fstat(int fd, struct stat *status)
{
    return static_cast<int>(syscall(SYS_newfstatat, fd, "", status, AT_EMPTY_PATH));
}

int s_writes = 0;

ssize_t failing_write(int fd, const void *data, std::size_t size)
{
    if (fd != STDOUT_FILENO) {
        return real_write(fd, data, size);
    }
    ++s_writes;
    if (failing("full_pipe") && s_writes == 1) {
        errno = EAGAIN;
        return -1;
    }
    if ((failing("first_write") || failing("two_errors")) && s_writes == 1) {
        const char *number = std::getenv("CSIDL_ERRNO");
        if (number == nullptr || std::strcmp(number, "kept") != 0) {
            errno = number != nullptr ? std::atoi(number) : ENOSPC;
        }
        return -1;
    }
    if (failing("two_errors")) {
        errno = EIO;
        return -1;
    }
    if (failing("short_writes")) {
        if (s_writes % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        return real_write(fd, data, size < 100 ? size : 100);
    }
    return real_write(fd, data, size);
}

int s_reads = 0;

ssize_t failing_read(int fd, void *buffer, std::size_t size, off_t offset)
{
    ++s_reads;
    if (failing("later_read")) {
        if (s_reads > 1) {
            errno = EIO;
            return -1;
        }
        const ssize_t n = real_read(fd, buffer, size, offset);
        const void *newline =
            n > 0 ? std::memchr(buffer, '\n', static_cast<std::size_t>(n)) : nullptr;
        return newline == nullptr
                   ? n
                   : static_cast<const char *>(newline) - static_cast<char *>(buffer) + 1;
    }
    if (failing("one_byte_reads")) {
        return real_read(fd, buffer, size < 1 ? size : 1, offset);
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
    if (failing("file_shrinks") && s_reads == 1 && truncate(named_file(), 40) != 0) {
        std::abort();
    }
    const ssize_t n = real_read(fd, buffer, size, offset);
    static bool s_grown = false;
    if (failing("grows_after_end") && n == 0 && size > 0 && !s_grown) {
        static const char s_more[70000] = {'#'};
        const int writer = real_open(named_file(), O_WRONLY | O_APPEND, 0);
        if (writer < 0 || real_write(writer, s_more, sizeof s_more) != sizeof s_more ||
            close(writer) != 0) {
            std::abort();
        }
        s_grown = true;
    }
    return n;
}

bool ends_in(const char *path, const char *name)
{
    const char *base = std::strrchr(path, '/');
    return base != nullptr && std::strcmp(base + 1, name) == 0;
}

bool s_replaced = false;
bool s_deleted = false;
int s_renewed = 0;

void replace(const char *path)
{
    if (failing("keeps_replaced") || (failing("replaced_4_times") && s_renewed++ < 4)) {
        const int file = real_open(named_file(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (file < 0 || write(file, "# anew\n", 7) != 7 || close(file) != 0) {
            std::abort();
        }
    } else if (!failing("replaced") || s_replaced) {
        return;
    }
    if (std::rename(named_file(), path) != 0) {
        std::abort();
    }
    s_replaced = true;
}

// The device and inode that `fd` reads, a line of CSIDL_FILE.
void log_open(int fd)
{
    struct stat opened = {};
    char line[64];
    const int length = real_fstat(fd, &opened) == 0
                           ? std::snprintf(line, sizeof line, "%llu:%llu\n",
                                           static_cast<unsigned long long>(opened.st_dev),
                                           static_cast<unsigned long long>(opened.st_ino))
                           : 0;
    const int log = real_open(named_file(), O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (length <= 0 || log < 0 || write(log, line, static_cast<std::size_t>(length)) != length ||
        close(log) != 0) {
        std::abort();
    }
}

int s_fstats = 0;

int failing_fstat(int fd, struct stat *status)
{
    if (failing("fstat_fails") && ++s_fstats > 1) {
        errno = EIO;
        return -1;
    }
    return real_fstat(fd, status);
}

int failing_open(const char *path, int flags, mode_t mode)
{
    if (ends_in(path, "user-dirs.dirs") && ((flags & O_PATH) == 0 || !failing("no_proc"))) {
        replace(path);
    }
    if (failing("deleted") && !s_deleted && ends_in(path, "user-dirs.dirs") &&
        (flags & O_PATH) == 0) {
        if (unlink(path) != 0) {
            std::abort();
        }
        s_deleted = true;
    }
    if (failing("no_proc") && std::strncmp(path, "/proc/self/fd/", 14) == 0) {
        errno = ENOENT;
        return -1;
    }
    const int fd = real_open(path, flags, mode);
    if (fd >= 0 && failing("log_opens") && (flags & O_PATH) == 0) {
        log_open(fd);
    }
    return fd;
}

// Set before main, as a parent's limit would be.
__attribute__((constructor)) void limit_descriptors()
{
    if (failing("few_descriptors")) {
        const rlimit three = {3, 3};
        if (setrlimit(RLIMIT_NOFILE, &three) != 0) {
            std::abort();
        }
    }
}

mode_t mode_of(int flags, std::va_list arguments)
{
    return (flags & O_CREAT) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {
ssize_t write(int fd, const void *data, std::size_t size) { return failing_write(fd, data, size); }

ssize_t pread(int fd, void *buffer, std::size_t size, off_t offset)
{
    return failing_read(fd, buffer, size, offset);
}

// The names that a build with 64-bit file offsets calls, and a build with _FORTIFY_SOURCE where it
// knows the buffer's size.
ssize_t pread64(int fd, void *buffer, std::size_t size, off64_t offset)
{
    return failing_read(fd, buffer, size, offset);
}

ssize_t __pread_chk(int fd, void *buffer, std::size_t size, off_t offset,
                    std::size_t /*buffer_size*/)
{
    return failing_read(fd, buffer, size, offset);
}

ssize_t __pread64_chk(int fd, void *buffer, std::size_t size, off64_t offset,
                      std::size_t /*buffer_size*/)
{
    return failing_read(fd, buffer, size, offset);
}

int fstat(int fd, struct stat *status) { return failing_fstat(fd, status); }

int fstat64(int fd, struct stat64 *status)
{
    return failing_fstat(fd, reinterpret_cast<struct stat *>(status));
}

int poll(pollfd *fds, nfds_t count, int timeout)
{
    if (failing("poll_fails")) {
        errno = ENOMEM;
        return -1;
    }
    timespec wait = {timeout / 1000, (timeout % 1000) * 1000000L};
    return static_cast<int>(
        syscall(SYS_ppoll, fds, count, timeout < 0 ? nullptr : &wait, nullptr, 0));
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
