// What this system offers beyond POSIX that the lookup uses where it is there.
#ifndef CSIDL_POSIX_PLATFORM_H
#define CSIDL_POSIX_PLATFORM_H

#include <fcntl.h>

// A descriptor that names a file without opening it (Linux's O_PATH): no FIFO's writer is let
// through and no device's driver runs, and /proc/self/fd then opens that very file. Zero where
// the system has none: the file is then looked at by its name, and opened by it.
#ifdef O_PATH
constexpr int open_path_only = O_PATH;
#else
constexpr int open_path_only = 0;
#endif

#endif
