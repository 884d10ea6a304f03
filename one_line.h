// Whether a path can be printed as one row of the report.
#ifndef CSIDL_ONE_LINE_H
#define CSIDL_ONE_LINE_H

#include <cstddef>

// C0 controls (NUL among them) and DEL: a byte that a terminal or a reader of the report may act
// on. A newline or a carriage return in a row would make a reader see rows of its own there.
constexpr bool is_control(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

// True where `path` is a string that ends within its buffer and holds no control byte (C0 or
// DEL). A lookup that filled the whole buffer left no whole path (on a double-byte code page its
// last byte may even be half a character). A newline or a carriage return would split the row
// into lines that a reader takes for rows of their own, and an escape byte would reach the
// terminal as a command.
template <std::size_t size> bool is_one_line(const char (&path)[size])
{
    for (const char c : path) {
        if (is_control(c)) {
            return c == '\0';  // the NUL ends the path; any other control spoils it
        }
    }
    return false;
}

#endif
