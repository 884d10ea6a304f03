#include "read_file.h"

#include "platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

enum class opening : unsigned char { absent, failed, opened, no_proc };

// Only these errors say that there is no file; any other leaves it unknown.
opening after_failure(int error)
{
    return error == ENOENT || error == ENOTDIR ? opening::absent : opening::failed;
}

// A FIFO, a device or a directory is never opened; an empty file, which every pseudo-file of
// /proc and /sys says it is, holds nothing to read.
bool worth_opening(const struct stat &file) { return S_ISREG(file.st_mode) && file.st_size > 0; }

constexpr int read_only = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

bool same_file(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Opens `name` where it is the file looked at, `file`, before and after the open: no_proc where
// it is another, as in a /proc that is not procfs (a file system mounted there), whose FIFOs and
// devices are never opened but in a race with whoever mounted it.
opening open_same(const char *name, const struct stat &file, int &fd)
{
    struct stat seen = {};
    if (stat(name, &seen) != 0) {
        return errno == ENOENT ? opening::no_proc : opening::failed;
    }
    if (!same_file(seen, file)) {
        return opening::no_proc;
    }
    fd = open(name, read_only);
    if (fd < 0) {
        return errno == ENOENT ? opening::no_proc : opening::failed;
    }
    if (fstat(fd, &seen) != 0 || !same_file(seen, file)) {
        close(fd);
        fd = -1;
        return opening::no_proc;
    }
    return opening::opened;
}

// Opens the file through a descriptor that names it without opening it, then the very file that
// descriptor names: nothing can take its place between the look and the open. no_proc where
// /proc is not there to open it through.
opening open_by_descriptor(const char *path, int &fd, struct stat &file)
{
    const int named = open(path, open_path_only | O_CLOEXEC);
    if (named < 0) {
        return after_failure(errno);
    }
    const bool looked = fstat(named, &file) == 0;
    opening result = opening::failed;
    if (looked && !worth_opening(file)) {
        result = opening::absent;
    } else if (looked) {
        char self[32];
        (void)std::snprintf(self, sizeof self, "/proc/self/fd/%d", named);
        result = open_same(self, file, fd);
    }
    close(named);
    return result;
}

// Where the system has no such descriptor: a look at the file by its name, then an open of the
// name, non-blocking for whatever took its place meanwhile, which fstat then finds out.
// xdg-user-dirs-update replaces the file by a rename at every login: a file that is another
// after the open is looked at again.
opening open_by_name(const char *path, int &fd, struct stat &file)
{
    for (int look = 0; look < 4; ++look) {
        if (stat(path, &file) != 0) {
            return after_failure(errno);
        }
        if (!worth_opening(file)) {
            return opening::absent;
        }
        fd = open(path, read_only);
        if (fd < 0) {
            if (after_failure(errno) == opening::failed) {
                return opening::failed;
            }
            continue;  // gone since the look: look again
        }
        struct stat opened = {};
        if (fstat(fd, &opened) != 0) {
            close(fd);
            return opening::failed;
        }
        if (same_file(opened, file)) {
            return opening::opened;
        }
        close(fd);
    }
    return opening::failed;  // a file that keeps changing
}

// Reads up to `size` bytes of `fd` from `offset` into `buffer`, fewer only at the file's end;
// -1 where a read fails. Short reads and interrupted ones are read on.
ssize_t read_at(int fd, char *buffer, std::size_t size, off_t offset)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = pread(fd, buffer + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// Reads the `expected` bytes of `fd` whole into `buffer`, never past its `capacity`: false where
// a read fails, or where the file holds fewer or more bytes than that now, or more than fit.
bool read_whole(int fd, std::size_t expected, char *buffer, std::size_t capacity)
{
    const ssize_t got = read_at(fd, buffer, capacity, 0);
    if (got < 0 || static_cast<std::size_t>(got) != expected) {
        return false;
    }
    char beyond = 0;  // a full buffer says nothing of what follows it
    return expected < capacity || read_at(fd, &beyond, 1, static_cast<off_t>(capacity)) == 0;
}

}  // namespace

file_outcome read_file(const char *path, char *buffer, std::size_t capacity, std::size_t &size)
{
    size = 0;
    int fd = -1;
    struct stat file = {};
    opening how = open_path_only != 0 ? open_by_descriptor(path, fd, file) : opening::no_proc;
    if (how == opening::no_proc) {
        how = open_by_name(path, fd, file);
    }
    if (how != opening::opened) {
        return how == opening::absent ? file_outcome::absent : file_outcome::failed;
    }
    const auto expected = static_cast<std::size_t>(file.st_size);
    const bool whole = read_whole(fd, expected, buffer, capacity);
    close(fd);
    if (!whole) {
        return file_outcome::failed;
    }
    size = expected;
    return file_outcome::read;
}
