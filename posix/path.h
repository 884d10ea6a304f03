// Building the answers of the POSIX lookup: absolute paths that fit a MAX_PATH buffer.
#ifndef CSIDL_POSIX_PATH_H
#define CSIDL_POSIX_PATH_H

#include <shlobj.h>

#include <string_view>

using path_buffer = char[MAX_PATH];

inline bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// Writes `base` and `rest` joined by exactly one '/' into `out`, which holds MAX_PATH bytes, with
// trailing slashes removed (a lone "/" stays). An empty `rest` gives `base` alone. Fails, writing
// an empty string, when `base` is not absolute or the result would not fit in `out` with its NUL.
bool join_path(char *out, std::string_view base, std::string_view rest);

#endif
