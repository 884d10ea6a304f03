// Building the directories and answers of the POSIX lookup.
#ifndef CSIDL_POSIX_PATH_H
#define CSIDL_POSIX_PATH_H

#include "one_line.h"  // is_control: what no answer may hold is what no row may

#include <shlobj.h>

#include <climits>
#include <cstddef>
#include <string_view>

// A directory that the lookup has built: as long as the system allows a path to be (at most
// PATH_MAX - 1 bytes and a NUL), or empty where it is unknown. Only answers are held to
// MAX_PATH and to printable bytes; a directory that is too long to print, or holds a control
// byte, may still hold an answer that fits, or the file that names one. It keeps its size, and
// whether it is printable, found once as it is built rather than in each answer built on it
// (bench/README.md has the figure).
struct path_buffer {
    char text[PATH_MAX];
    std::size_t size;
    bool printable;

    std::string_view view() const { return {text, size}; }

    // Makes it unknown: empty, with no answer built on it.
    void clear()
    {
        text[0] = '\0';
        size = 0;
        printable = true;
    }
};

inline bool is_absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// Writes `base` and `rest` joined by exactly one '/' into `out`, which holds `capacity` bytes,
// with trailing slashes removed (a lone "/" stays), and returns the size written. An empty `rest`
// gives `base` alone. Fails, writing an empty string and returning 0, when `base` is not absolute
// or the result would not fit in `out` with its NUL.
std::size_t write_joined_path(char *out, std::size_t capacity, std::string_view base,
                              std::string_view rest);

// Whether a row may show `path`: it holds no control byte (C0 or DEL) and, in UTF-8, no C1
// control and no line or paragraph separator.
bool is_printable(std::string_view path);

// write_joined_path into a path_buffer; false where it fails.
bool join_path(path_buffer &out, std::string_view base, std::string_view rest);

#endif
