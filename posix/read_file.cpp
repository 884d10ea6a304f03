#include "read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Reads up to `capacity` bytes, as many as there are; -1 where a read fails.
ssize_t read_fully(int fd, char *buffer, std::size_t capacity)
{
    std::size_t size = 0;
    while (size < capacity) {
        const ssize_t n = read(fd, buffer + size, capacity - size);
        if (n > 0) {
            size += static_cast<std::size_t>(n);
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            return -1;
        }
    }
    return static_cast<ssize_t>(size);
}

}  // namespace

std::string_view read_regular_file(const char *path, char *buffer, std::size_t capacity)
{
    // Opening a FIFO lets its waiting writer through, and opening a device runs its driver: ask
    // what the file is first. O_NONBLOCK still, for whatever takes its place before the open,
    // which fstat then finds out.
    struct stat named = {};
    if (stat(path, &named) != 0 || !S_ISREG(named.st_mode)) {
        return {};
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    struct stat opened = {};
    ssize_t size = -1;
    char beyond = 0;
    ssize_t more = 0;
    if (fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
        size = read_fully(fd, buffer, capacity);
        // One byte more than the buffer holds tells a file that fills it from one that is
        // longer, however the file changed since it was asked about.
        if (size == static_cast<ssize_t>(capacity)) {
            more = read_fully(fd, &beyond, 1);
        }
    }
    close(fd);
    if (size < 0 || more < 0) {
        return {};  // a file that cannot be read counts as absent
    }

    const std::string_view text(buffer, static_cast<std::size_t>(size));
    if (more == 0) {
        return text;
    }
    const std::size_t last_newline = text.rfind('\n');
    return {buffer, last_newline == std::string_view::npos ? 0 : last_newline + 1};
}
