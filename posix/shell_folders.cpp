// SHGetSpecialFolderPathA for POSIX systems: each special folder answered by its freedesktop
// (XDG) counterpart, or no path where there is none.
#include "base_dirs.h"
#include "read_file.h"
#include "user_dirs.h"

#include <shlobj.h>

#include <cstring>

namespace {

enum class source {
    home,
    config_home,
    data_home,
    cache_home,
    first_data_dir,
    first_config_dir,
    root,
    user_dir,  // `part` names the user directory, e.g. DOCUMENTS
};

struct folder {
    int csidl;
    source from;
    const char *part;  // joined below the source's directory
};

// Every CSIDL value absent here has no path on POSIX systems.
constexpr folder s_folders[] = {
    {CSIDL_DESKTOP, source::user_dir, "DESKTOP"},
    {CSIDL_PROGRAMS, source::data_home, "applications"},
    {CSIDL_PERSONAL, source::user_dir, "DOCUMENTS"},  // also CSIDL_MYDOCUMENTS
    {CSIDL_STARTUP, source::config_home, "autostart"},
    {CSIDL_BITBUCKET, source::data_home, "Trash"},
    {CSIDL_MYMUSIC, source::user_dir, "MUSIC"},
    {CSIDL_MYVIDEO, source::user_dir, "VIDEOS"},
    {CSIDL_DESKTOPDIRECTORY, source::user_dir, "DESKTOP"},
    {CSIDL_FONTS, source::data_home, "fonts"},
    {CSIDL_TEMPLATES, source::user_dir, "TEMPLATES"},
    {CSIDL_COMMON_PROGRAMS, source::first_data_dir, "applications"},
    {CSIDL_COMMON_STARTUP, source::first_config_dir, "autostart"},
    {CSIDL_APPDATA, source::config_home, ""},
    {CSIDL_LOCAL_APPDATA, source::data_home, ""},
    {CSIDL_INTERNET_CACHE, source::cache_home, ""},
    {CSIDL_COMMON_APPDATA, source::first_data_dir, ""},
    {CSIDL_PROGRAM_FILES, source::root, "opt"},
    {CSIDL_MYPICTURES, source::user_dir, "PICTURES"},
    {CSIDL_PROFILE, source::home, ""},
    {CSIDL_COMMON_DOCUMENTS, source::user_dir, "PUBLICSHARE"},
};

const folder *find_folder(int csidl)
{
    for (const folder &f : s_folders) {
        if (f.csidl == csidl) {
            return &f;
        }
    }
    return nullptr;
}

bool config_home(path_buffer &out, std::string_view home)
{
    return xdg_home_dir(out, "XDG_CONFIG_HOME", home, ".config");
}

// The bytes of the user-dirs.dirs file at `file_name`. A report asks for it nine times: it is
// read once, so that every row sees the same file and the run costs one read, not nine.
std::string_view user_dirs_file(const path_buffer &file_name)
{
    static char s_bytes[65536];
    static path_buffer s_name;  // whose bytes s_file holds; empty before the first read
    static std::string_view s_file;
    if (std::strcmp(s_name, file_name) != 0) {
        s_file = read_regular_file(file_name, s_bytes, sizeof s_bytes);
        std::memcpy(s_name, file_name, sizeof s_name);
    }
    return s_file;
}

// The user directory `name` from config_home/user-dirs.dirs, else what xdg-user-dir answers
// without the file: home/Desktop for DESKTOP and home for every other name.
bool user_dir(path_buffer &out, std::string_view name, std::string_view home)
{
    path_buffer config;
    path_buffer file_name;
    if (config_home(config, home) && join_path(file_name, config, "user-dirs.dirs") &&
        find_user_dir(out, user_dirs_file(file_name), name, home)) {
        return true;
    }
    return join_path(out, home, name == "DESKTOP" ? "Desktop" : "");
}

// The directory that `from` names, below which a folder's `part` lies.
bool source_dir(path_buffer &out, source from, std::string_view home)
{
    switch (from) {
    case source::home:
        return join_path(out, home, {});
    case source::config_home:
        return config_home(out, home);
    case source::data_home:
        return xdg_home_dir(out, "XDG_DATA_HOME", home, ".local/share");
    case source::cache_home:
        return xdg_home_dir(out, "XDG_CACHE_HOME", home, ".cache");
    case source::first_data_dir:
        return xdg_first_system_dir(out, "XDG_DATA_DIRS", "/usr/local/share");
    case source::first_config_dir:
        return xdg_first_system_dir(out, "XDG_CONFIG_DIRS", "/etc/xdg");
    case source::root:
        return join_path(out, "/", {});
    case source::user_dir:
        break;
    }
    return false;
}

bool resolve(path_buffer &out, const folder &f)
{
    path_buffer home;
    home_dir(home);  // an unknown home is empty, and every answer built on it fails
    if (f.from == source::user_dir) {
        return user_dir(out, f.part, home);
    }
    path_buffer base;
    return source_dir(base, f.from, home) && join_path(out, base, f.part);
}

}  // namespace

BOOL SHGetSpecialFolderPathA(HWND /*owner*/, char *path, int csidl, BOOL /*create*/)
{
    path_buffer answer;
    const folder *f = find_folder(csidl);
    const bool found = f != nullptr && resolve(answer, *f);
    if (!found) {
        answer[0] = '\0';
    }
    std::memcpy(path, answer, std::strlen(answer) + 1);
    return found ? TRUE : FALSE;
}
