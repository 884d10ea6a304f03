#include "folders.h"

#include <string_view>  // std::size, as <iterator> gives it without the streams

namespace {

// Each CSIDL value's place in folders[], or -1: an answer is found without a search through the
// table (bench/README.md has the figure). Built at compile time, where a value out of range
// does not compile.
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

// An answer is printable where its directory is: the parts after it hold no control byte.
constexpr bool parts_printable()
{
    for (const folder &f : folders) {
        for (const char c : f.part) {
            if (is_control(c)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(parts_printable(), "a part in folders[] holds a control byte");

}  // namespace

bool folder_path(char *out, const account_snapshot &account, int csidl)
{
    out[0] = '\0';
    if (csidl < 0 || csidl >= csidl_count || s_index.of[csidl] < 0) {
        return false;  // no folder here, a value with a flag bit among them
    }
    const folder &f = folders[s_index.of[csidl]];
    if (f.base == nullptr) {
        return write_joined_path(out, MAX_PATH, f.part, {}) != 0;
    }
    // A directory may hold any byte, but a row shows none that a reader or a terminal acts on.
    const path_buffer &dir = account.*f.base;
    return dir.printable && write_joined_path(out, MAX_PATH, dir.view(), f.part) != 0;
}
