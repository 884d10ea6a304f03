// Reading a small configuration file safely: never blocking, never opening what is not a
// regular file, in fixed memory.
#ifndef CSIDL_POSIX_READ_FILE_H
#define CSIDL_POSIX_READ_FILE_H

#include <cstddef>

// What became of a file: `absent` where it does not exist (ENOENT, ENOTDIR) or is no regular
// file with something in it; `failed` where it exists but could not be opened or read whole
// (EACCES, EMFILE, EIO, too long, changed while read...), so that what it says is unknown; `read`
// where all of it was read.
enum class file_outcome : unsigned char { absent, failed, read };

// Reads the regular file at `path` whole into `buffer`, which holds `capacity` bytes, and sets
// `size` to the bytes read. A file that is neither missing nor a regular file (a FIFO, a device,
// a directory, a dangling link), or that is empty as the pseudo-files of /proc and /sys say they
// are, is absent: it is never opened, so no FIFO's writer is let through, no device's driver runs
// and no kernel file is drained. On Linux the file opened is the very one looked at; where the
// system cannot promise that, a file replaced between the look and the open is looked at again, a
// few times, and one that keeps changing has failed. A file longer than `capacity` when it is
// opened has failed once `capacity` bytes of it are read, and is read no further (a sparse file
// may claim terabytes); so has one that reads shorter or longer than its size at the open: it was
// cut, rewritten or grown meanwhile, and the bytes read may belong to no one version of it.
file_outcome read_file(const char *path, char *buffer, std::size_t capacity, std::size_t &size);

#endif
