// Reading a small configuration file safely: never blocking, never opening what is not a
// regular file, in fixed memory however long the file is.
#ifndef CSIDL_POSIX_READ_FILE_H
#define CSIDL_POSIX_READ_FILE_H

#include <cstddef>
#include <string_view>

// What became of a file: `absent` where it does not exist (ENOENT, ENOTDIR) or is no regular
// file with something in it; `failed` where it exists but could not be opened or read (EACCES,
// EMFILE, EIO, ...), so that what it says is unknown; `read` where all of it was read.
enum class file_outcome : unsigned char { absent, failed, read };

// Takes a run of whole lines of the file, each with its end, but the file's last line, which
// may have none. Where `cut` is set, `lines` is instead the start of one line too long for the
// buffer, whose rest is passed over.
using line_taker = void (*)(void *context, std::string_view lines, bool cut);

// Hands the lines of the regular file at `path` to `take`, in order, as many at a time as
// `buffer` holds. A file that is neither missing nor a regular file (a FIFO, a device, a
// directory, a dangling link), or that is empty as the pseudo-files of /proc and /sys say they
// are, is absent: it is never opened, so no FIFO's writer is let through, no device's driver
// runs and no kernel file is drained. On Linux the file opened is the very one looked at; where
// the system cannot promise that, a file replaced between the look and the open is looked at
// again, a few times, and one that keeps changing has failed. The file is read as long as it
// was when opened: a last line without a newline counts only where the file still ends there.
file_outcome read_file_lines(const char *path, char *buffer, std::size_t capacity, line_taker take,
                             void *context);

#endif
