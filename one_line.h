// Whether a path can be printed as one row of the report.
#ifndef CSIDL_ONE_LINE_H
#define CSIDL_ONE_LINE_H

#include <cstddef>

// True where `path` is a string that ends within its buffer and holds no newline. A lookup that
// filled the whole buffer left no whole path (on a double-byte code page its last byte may even
// be half a character), and a newline would split the row into lines that a reader takes for
// rows of their own.
template <std::size_t size> bool is_one_line(const char (&path)[size])
{
    for (const char c : path) {
        if (c == '\0') {
            return true;
        }
        if (c == '\n') {
            return false;
        }
    }
    return false;
}

#endif
