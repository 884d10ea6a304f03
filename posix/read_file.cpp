#include "read_file.h"

#include "platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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
        // "/proc/self/fd/" and the descriptor's number, written out by hand: snprintf would cost
        // more than the rest of the read (bench/README.md has the figure).
        char self[32] = "/proc/self/fd/";
        char digits[12];
        std::size_t count = 0;
        for (auto n = static_cast<unsigned>(named); count == 0 || n != 0; n /= 10) {
            digits[count++] = static_cast<char>('0' + n % 10);
        }
        std::size_t end = sizeof "/proc/self/fd/" - 1;
        while (count > 0) {
            self[end++] = digits[--count];
        }
        self[end] = '\0';
        fd = open(self, read_only);
        result = fd >= 0 ? opening::opened : errno == ENOENT ? opening::no_proc : opening::failed;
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
        if (opened.st_dev == file.st_dev && opened.st_ino == file.st_ino) {
            return opening::opened;
        }
        close(fd);
    }
    return opening::failed;  // a file that keeps changing
}

// Reads `size` bytes of `fd` from `offset` into `buffer`, fewer only at the file's end; -1 where
// a read fails.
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

// Hands the `size` bytes of `fd` to `take` line by line through `buffer`, each read starting at
// the first byte not yet handed over; false where a read fails.
bool read_lines(int fd, std::size_t size, char *buffer, std::size_t capacity, line_taker take,
                void *context)
{
    std::size_t offset = 0;     // of the first byte not yet handed over
    bool passing_over = false;  // the rest of a line too long for the buffer
    while (offset < size) {
        const std::size_t wanted = std::min(capacity, size - offset);
        const ssize_t n = read_at(fd, buffer, wanted, static_cast<off_t>(offset));
        if (n < 0) {
            return false;
        }
        const auto got = static_cast<std::size_t>(n);
        const std::string_view data(buffer, got);
        // Where the file ends: as long as it was when opened, or shorter now; or, with no room in
        // the buffer, where nothing more can be read.
        const bool at_end = got < wanted || got == 0 || offset + got == size;
        std::size_t start = 0;  // of the bytes not yet handed over
        if (passing_over) {
            start = data.find('\n');
            if (start == std::string_view::npos) {
                if (at_end) {
                    return true;
                }
                offset += got;
                continue;
            }
            ++start;
            passing_over = false;
        }
        const std::size_t last = data.rfind('\n');
        if (last != std::string_view::npos && last >= start) {
            take(context, {buffer + start, last + 1 - start}, false);
            start = last + 1;
        }
        if (at_end) {
            if (start == got) {
                return true;
            }
            // A last line without a newline is whole only where nothing came after it since the
            // open: one byte more tells.
            char beyond = 0;
            const ssize_t more = read_at(fd, &beyond, 1, static_cast<off_t>(offset + got));
            if (more < 0) {
                return false;
            }
            if (more == 0) {
                take(context, {buffer + start, got - start}, false);
            }
            return true;
        }
        if (start == 0) {  // a full buffer without a newline: a line longer than the buffer
            take(context, data, true);
            passing_over = true;
            start = got;
        }
        offset += start;
    }
    return true;
}

}  // namespace

file_outcome read_file_lines(const char *path, char *buffer, std::size_t capacity, line_taker take,
                             void *context)
{
    int fd = -1;
    struct stat file = {};
    opening how = open_path_only != 0 ? open_by_descriptor(path, fd, file) : opening::no_proc;
    if (how == opening::no_proc) {
        how = open_by_name(path, fd, file);
    }
    if (how != opening::opened) {
        return how == opening::absent ? file_outcome::absent : file_outcome::failed;
    }
    const bool whole =
        read_lines(fd, static_cast<std::size_t>(file.st_size), buffer, capacity, take, context);
    close(fd);
    return whole ? file_outcome::read : file_outcome::failed;
}
