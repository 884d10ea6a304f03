#include "path.h"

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

bool join_path(char *out, std::string_view base, std::string_view rest)
{
    out[0] = '\0';
    if (!is_absolute(base)) {
        return false;
    }
    base = without_trailing_slashes(base);
    rest = without_trailing_slashes(without_leading_slashes(rest));

    const std::size_t length = base.size() + (rest.empty() ? 0 : 1 + rest.size());
    if (length >= MAX_PATH) {
        return false;
    }
    if (length == 0) {  // the root itself
        std::memcpy(out, "/", 2);
        return true;
    }
    std::memcpy(out, base.data(), base.size());
    if (!rest.empty()) {
        out[base.size()] = '/';
        std::memcpy(out + base.size() + 1, rest.data(), rest.size());
    }
    out[length] = '\0';
    return true;
}
