// Whether a path can be printed as one row of the report.
#ifndef CSIDL_ONE_LINE_H
#define CSIDL_ONE_LINE_H

#include <cstddef>

// True where `path` is a string that ends within its buffer and holds no control byte (C0 or
// DEL). A lookup that filled the whole buffer left no whole path (on a double-byte code page its
// last byte may even be half a character). A newline or a carriage return would split the row
// into lines that a reader takes for rows of their own, and an escape byte would reach the
// terminal as a command.
template <std::size_t size> bool is_one_line(const char (&path)[size])
{
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return byte == 0;  // the NUL ends the path; any other control spoils it
        }
    }
    return false;
}

#endif
