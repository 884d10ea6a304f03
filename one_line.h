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

// The length of `path` where it is a string that ends within its buffer and holds no control
// byte (C0 or DEL); -1 otherwise. A lookup that filled the whole buffer left no whole path (on a
// double-byte code page its last byte may even be half a character). A newline or a carriage
// return would split the row into lines that a reader takes for rows of their own, and an
// escape byte would reach the terminal as a command.
template <std::size_t size> long one_line_length(const char (&path)[size])
{
    for (std::size_t i = 0; i < size; ++i) {
        if (is_control(path[i])) {
            return path[i] == '\0' ? static_cast<long>(i) : -1;  // a NUL ends it; others spoil it
        }
    }
    return -1;
}

#endif
