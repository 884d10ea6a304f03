/*
 * Joins two path pieces by trimming their slashes first, so the exact length is checked before
 * anything is copied.
 */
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

std::size_t write_joined_path(char *out, std::size_t capacity, std::string_view base,
                              std::string_view rest)
{
    // Emptied before `base` is read, so `base` must not point into `out`.
    out[0] = '\0';
    if (!is_absolute(base)) {
        return 0;
    }
    // A base of "/" becomes empty here, so joining "opt" gives "/opt", not "//opt".
    base = without_trailing_slashes(base);
    rest = without_trailing_slashes(without_leading_slashes(rest));

    // "/home/u/" and "/.config/" give 7 + 1 + 7 = 15, which needs a capacity of 16 for the NUL.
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
    // Size 0 means failure alone, as the root has size 1.
    return out.size != 0;
}
