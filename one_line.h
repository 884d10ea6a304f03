// Whether a path can be printed as one row of the report.
#ifndef CSIDL_ONE_LINE_H
#define CSIDL_ONE_LINE_H

#include <cstddef>
#include <string_view>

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

// Whether a row of the POSIX report may show `path`: besides the control bytes, no character
// written in UTF-8 that a reader or a terminal takes for a line end or a command: the C1 controls
// (U+0080 to U+009F, NEL among them), the line and paragraph separators (U+2028, U+2029), and the
// bidirectional overrides and isolates (U+202A to U+202E, U+2066 to U+2069), which turn the rest
// of a terminal's line around; nor any of these, or a control byte, in an overlong form
// (C0 85, E0 82 85). Bytes that are no UTF-8 sequence are a path's own and stay: 0x85 alone is no
// NEL, and 0xF8 to 0xFF lead no sequence. The Windows report's ANSI bytes are not UTF-8, and are
// not held to this.
inline bool is_printable(std::string_view path)
{
    const auto *byte = reinterpret_cast<const unsigned char *>(path.data());
    const auto *const end = byte + path.size();
    while (byte != end) {
        if (*byte >= ' ' && *byte <= '~') {
            ++byte;  // printable ASCII: nearly every byte of a path
            continue;
        }
        if (is_control(static_cast<char>(*byte))) {
            return false;
        }
        // The character that a UTF-8 sequence starting here encodes, in whatever form; 0xF8 to
        // 0xFF start none.
        const std::size_t size = *byte >= 0xf8   ? 1
                                 : *byte >= 0xf0 ? 4
                                 : *byte >= 0xe0 ? 3
                                 : *byte >= 0xc0 ? 2
                                                 : 1;
        unsigned long character = *byte & (0x7fU >> size);
        std::size_t i = 1;
        for (; i < size && byte + i != end && (byte[i] & 0xc0U) == 0x80; ++i) {
            character = character << 6 | (byte[i] & 0x3fU);
        }
        if (size > 1 && i == size &&
            (character < 0x20 || (character >= 0x7f && character <= 0x9f) ||
             (character >= 0x2028 && character <= 0x202e) ||
             (character >= 0x2066 && character <= 0x2069))) {
            return false;
        }
        ++byte;  // the bytes after a lead byte are looked at on their own too
    }
    return true;
}

#endif
