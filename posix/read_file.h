// Reading a small configuration file safely: never blocking, never more than the buffer.
#ifndef CSIDL_POSIX_READ_FILE_H
#define CSIDL_POSIX_READ_FILE_H

#include <cstddef>
#include <string_view>

// Reads the regular file at `path` into `buffer` and returns its complete lines. A file that
// is missing, unreadable or not a regular file (a FIFO, a device, a directory, a dangling link)
// reads as empty, and only a regular file is ever opened: no FIFO's writer is let through and no
// device's driver runs. When the file is longer than the buffer, the line cut off at its end is
// dropped.
std::string_view read_regular_file(const char *path, char *buffer, std::size_t capacity);

#endif
