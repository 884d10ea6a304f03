// Building the answers of the POSIX lookup: absolute paths that fit a MAX_PATH buffer.
#ifndef CSIDL_POSIX_PATH_H
#define CSIDL_POSIX_PATH_H

#include <shlobj.h>

#include <cstddef>
#include <string_view>

// A path that the lookup has built: at most MAX_PATH - 1 bytes and a NUL, or empty where it is
// unknown. It keeps its size, so that nothing measures it again.
struct path_buffer {
    char text[MAX_PATH];
    std::size_t size;

    std::string_view view() const { return {text, size}; }
};

inline bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// Writes `base` and `rest` joined by exactly one '/' into `out`, which holds `capacity` bytes,
// with trailing slashes removed (a lone "/" stays), and returns the size written. An empty `rest`
// gives `base` alone. Fails, writing an empty string and returning 0, when `base` is not absolute
// or the result would not fit in `out` with its NUL.
std::size_t write_joined_path(char *out, std::size_t capacity, std::string_view base,
                              std::string_view rest);

// write_joined_path into a path_buffer; false where it fails.
inline bool join_path(path_buffer &out, std::string_view base, std::string_view rest)
{
    out.size = write_joined_path(out.text, sizeof out.text, base, rest);
    return out.size != 0;
}

#endif
