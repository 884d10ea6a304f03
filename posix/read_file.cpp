#include "read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

std::string_view read_regular_file(const char *path, char *buffer, std::size_t capacity)
{
    // O_NONBLOCK: opening a FIFO with no writer must not wait for one.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return {};
    }
    struct stat status = {};
    std::size_t size = 0;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        while (size < capacity) {
            const ssize_t n = read(fd, buffer + size, capacity - size);
            if (n > 0) {
                size += static_cast<std::size_t>(n);
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                size = 0;  // a file that cannot be read counts as absent
                break;
            }
        }
    }
    close(fd);

    // Only a file longer than the buffer was cut; one that fills it exactly is whole.
    const std::string_view text(buffer, size);
    if (size < capacity || status.st_size == static_cast<off_t>(size)) {
        return text;
    }
    const std::size_t last_newline = text.rfind('\n');
    return {buffer, last_newline == std::string_view::npos ? 0 : last_newline + 1};
}
