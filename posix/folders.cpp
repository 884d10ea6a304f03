#include "folders.h"

#include <cstring>

namespace {

constexpr bool every_value_indexes_the_answers()
{
    for (const folder &f : folders) {
        if (f.csidl < 0 || f.csidl >= csidl_count) {
            return false;
        }
    }
    return true;
}
static_assert(every_value_indexes_the_answers(), "a folder's CSIDL value is out of range");

}  // namespace

void build_folders(account_snapshot &out)
{
    for (path_buffer &answer : out.folders) {
        answer[0] = '\0';
    }
    for (const folder &f : folders) {
        path_buffer &answer = out.folders[f.csidl];
        if (f.base == nullptr) {
            join_path(answer, f.part, {});
        } else {
            join_path(answer, out.*f.base, f.part);
        }
    }
}

bool folder_path(char *out, const account_snapshot &account, int csidl)
{
    const char *answer = csidl >= 0 && csidl < csidl_count ? account.folders[csidl] : "";
    std::memcpy(out, answer, std::strlen(answer) + 1);
    return *out != '\0';
}
