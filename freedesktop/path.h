// Building the directories and answers of the POSIX lookup.
#ifndef CSIDL_POSIX_PATH_H
#define CSIDL_POSIX_PATH_H

#include <climits>
#include <cstddef>
#include <string_view>

// A directory that the lookup has built: as long as the system allows a path to be (at most
// PATH_MAX - 1 bytes and a NUL), or empty where it is unknown. Only answers are held to
// MAX_PATH and to printable bytes; a directory that is too long to print, or holds a control
// byte, may still hold an answer that fits, or the file that names one.
struct path_buffer {
    char text[PATH_MAX];
    std::size_t size;

    std::string_view view() const { return {text, size}; }

    // Makes it unknown: empty, with no answer built on it.
    void clear()
    {
        text[0] = '\0';
        size = 0;
    }
};

inline bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// Writes `base` and `rest` joined by exactly one '/' into `out`, which holds `capacity` bytes,
// with trailing slashes removed (a lone "/" stays), and returns the size written. An empty `rest`
// gives `base` alone. Fails, writing an empty string and returning 0, when `base` is not absolute
// or the result would not fit in `out` with its NUL.
std::size_t write_joined_path(char *out, std::size_t capacity, std::string_view base,
                              std::string_view rest);

// write_joined_path into a path_buffer; false where it fails.
bool join_path(path_buffer &out, std::string_view base, std::string_view rest);

#endif
