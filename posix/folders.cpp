#include "folders.h"

#include <cstring>

namespace {

using snapshot = account_snapshot;

// Every CSIDL value absent here has no path on POSIX systems.
constexpr folder s_folders[] = {
    {CSIDL_DESKTOP, &snapshot::desktop, ""},
    {CSIDL_PROGRAMS, &snapshot::data_home, "applications"},
    {CSIDL_PERSONAL, &snapshot::documents, ""},  // also CSIDL_MYDOCUMENTS
    {CSIDL_STARTUP, &snapshot::config_home, "autostart"},
    {CSIDL_BITBUCKET, &snapshot::data_home, "Trash"},
    {CSIDL_MYMUSIC, &snapshot::music, ""},
    {CSIDL_MYVIDEO, &snapshot::videos, ""},
    {CSIDL_DESKTOPDIRECTORY, &snapshot::desktop, ""},
    {CSIDL_FONTS, &snapshot::data_home, "fonts"},
    {CSIDL_TEMPLATES, &snapshot::templates, ""},
    {CSIDL_COMMON_PROGRAMS, &snapshot::first_data_dir, "applications"},
    {CSIDL_COMMON_STARTUP, &snapshot::first_config_dir, "autostart"},
    {CSIDL_APPDATA, &snapshot::config_home, ""},
    {CSIDL_LOCAL_APPDATA, &snapshot::data_home, ""},
    {CSIDL_INTERNET_CACHE, &snapshot::cache_home, ""},
    {CSIDL_COMMON_APPDATA, &snapshot::first_data_dir, ""},
    {CSIDL_PROGRAM_FILES, nullptr, "/opt"},
    {CSIDL_MYPICTURES, &snapshot::pictures, ""},
    {CSIDL_PROFILE, &snapshot::home, ""},
    {CSIDL_COMMON_DOCUMENTS, &snapshot::public_share, ""},
};

}  // namespace

const folder *find_folder(int csidl)
{
    for (const folder &f : s_folders) {
        if (f.csidl == csidl) {
            return &f;
        }
    }
    return nullptr;
}

void build_folders(account_snapshot &out)
{
    for (path_buffer &answer : out.folders) {
        answer[0] = '\0';
    }
    for (const folder &f : s_folders) {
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
