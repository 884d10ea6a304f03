// Small byte-string helpers that cannot throw (std::string_view::substr can).
#ifndef CSIDL_POSIX_TEXT_H
#define CSIDL_POSIX_TEXT_H

#include <string_view>

// The text before the first `separator` in `rest`; `rest` moves past that separator, or to
// its end when there is none.
inline std::string_view next_field(std::string_view &rest, char separator)
{
    const std::size_t end = rest.find(separator);
    std::string_view field = rest;
    if (end == std::string_view::npos) {
        rest = {};
    } else {
        field.remove_suffix(rest.size() - end);
        rest.remove_prefix(end + 1);
    }
    return field;
}

inline bool starts_with(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size()) {
        return false;
    }
    s.remove_suffix(s.size() - prefix.size());
    return s == prefix;
}

inline bool ends_with(std::string_view s, std::string_view suffix)
{
    if (s.size() < suffix.size()) {
        return false;
    }
    s.remove_prefix(s.size() - suffix.size());
    return s == suffix;
}

#endif
