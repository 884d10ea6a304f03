#include "folders.h"

#include <algorithm>
#include <iterator>

namespace {

// Each CSIDL value's place in the table of folders, or -1: found without a search, and built
// at compile time, where a value out of range does not compile.
struct folder_index {
    signed char of[csidl_count];
};

constexpr folder_index index_folders()
{
    folder_index index{};
    for (signed char &place : index.of) {
        place = -1;
    }
    for (std::size_t i = 0; i < std::size(folders); ++i) {
        index.of[folders[i].csidl] = static_cast<signed char>(i);
    }
    return index;
}

constexpr folder_index s_index = index_folders();

// A second row for one value would silently replace the first in the index.
constexpr bool each_value_once()
{
    for (std::size_t i = 0; i < std::size(folders); ++i) {
        if (s_index.of[folders[i].csidl] != static_cast<signed char>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(each_value_once(), "a CSIDL value appears twice in folders[]");

}  // namespace

bool folder_path(char *out, const account_snapshot &account, int csidl)
{
    if (csidl < 0 || csidl >= csidl_count || s_index.of[csidl] < 0) {
        out[0] = '\0';
        return false;
    }
    const folder &f = folders[s_index.of[csidl]];
    const std::size_t size =
        f.base == nullptr ? write_joined_path(out, MAX_PATH, f.part, {})
                          : write_joined_path(out, MAX_PATH, (account.*f.base).view(), f.part);
    // A directory may hold any byte, but a row shows none that a reader or a terminal acts on.
    if (std::any_of(out, out + size, is_control)) {
        out[0] = '\0';
        return false;
    }
    return size != 0;
}
