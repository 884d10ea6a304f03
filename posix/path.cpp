#include "path.h"

#include "text.h"

#include <cstring>

namespace {

std::string_view without_trailing_slashes(std::string_view s)
{
    while (!s.empty() && s.back() == '/') {
        s.remove_suffix(1);
    }
    return s;
}

std::string_view without_leading_slashes(std::string_view s)
{
    while (!s.empty() && s.front() == '/') {
        s.remove_prefix(1);
    }
    return s;
}

}  // namespace

// Besides the control bytes, the UTF-8 forms of the C1 controls (U+0080 to U+009F, NEL among
// them: C2 80 to C2 9F) and of the line and paragraph separators (U+2028, U+2029: E2 80 A8 and
// E2 80 A9): a reader of the report that splits lines at them, or a terminal that acts on them,
// would see what is not in the path. Bytes that are not UTF-8 are left alone: 0x85 alone is no
// NEL.
bool is_printable(std::string_view path)
{
    const char *const end = path.data() + path.size();
    for (const char *c = path.data(); c != end; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte >= ' ' && byte <= '~') {
            continue;  // printable ASCII: nearly every byte of a path
        }
        if (is_control(*c)) {
            return false;
        }
        const std::string_view rest(c, static_cast<std::size_t>(end - c));
        const auto next = rest.size() > 1 ? static_cast<unsigned char>(rest[1]) : 0U;
        if ((byte == 0xc2 && next >= 0x80 && next <= 0x9f) || starts_with(rest, "\xe2\x80\xa8") ||
            starts_with(rest, "\xe2\x80\xa9")) {
            return false;
        }
    }
    return true;
}

std::size_t write_joined_path(char *out, std::size_t capacity, std::string_view base,
                              std::string_view rest)
{
    out[0] = '\0';
    if (!is_absolute(base)) {
        return 0;
    }
    base = without_trailing_slashes(base);
    rest = without_trailing_slashes(without_leading_slashes(rest));

    const std::size_t length = base.size() + (rest.empty() ? 0 : 1 + rest.size());
    if (length >= capacity) {
        return 0;
    }
    if (length == 0) {  // the root itself
        out[0] = '/';
        out[1] = '\0';
        return 1;
    }
    std::memcpy(out, base.data(), base.size());
    if (!rest.empty()) {
        out[base.size()] = '/';
        std::memcpy(out + base.size() + 1, rest.data(), rest.size());
    }
    out[length] = '\0';
    return length;
}

bool join_path(path_buffer &out, std::string_view base, std::string_view rest)
{
    out.size = write_joined_path(out.text, sizeof out.text, base, rest);
    out.printable = is_printable(out.view());
    return out.size != 0;
}
