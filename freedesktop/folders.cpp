#include "folders.h"

#include "path.h"

#include "one_line.h"

#include "posix/shlobj.h"

#include <string_view>

namespace {

// A special folder: `part` joined below the snapshot's directory `base`, or, where `base` is
// null, the fixed path `part`.
struct folder {
    const path_buffer *base;
    std::string_view part;
};

// Every CSIDL value without a case here has no path on POSIX systems; a value twice does not
// compile.
folder folder_of(const account_snapshot &account, int csidl)
{
    switch (csidl) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
        return {&account.desktop, ""};
    case CSIDL_PROGRAMS:
        return {&account.data_home, "applications"};
    case CSIDL_PERSONAL:  // also CSIDL_MYDOCUMENTS
        return {&account.documents, ""};
    case CSIDL_STARTUP:
        return {&account.config_home, "autostart"};
    case CSIDL_BITBUCKET:
        return {&account.data_home, "Trash"};
    case CSIDL_MYMUSIC:
        return {&account.music, ""};
    case CSIDL_MYVIDEO:
        return {&account.videos, ""};
    case CSIDL_FONTS:
        return {&account.data_home, "fonts"};
    case CSIDL_TEMPLATES:
        return {&account.templates, ""};
    case CSIDL_COMMON_PROGRAMS:
        return {&account.first_data_dir, "applications"};
    case CSIDL_COMMON_STARTUP:
        return {&account.first_config_dir, "autostart"};
    case CSIDL_APPDATA:
        return {&account.config_home, ""};
    case CSIDL_LOCAL_APPDATA:
        return {&account.data_home, ""};
    case CSIDL_INTERNET_CACHE:
        return {&account.cache_home, ""};
    case CSIDL_COMMON_APPDATA:
        return {&account.first_data_dir, ""};
    case CSIDL_PROGRAM_FILES:
        return {nullptr, "/opt"};
    case CSIDL_MYPICTURES:
        return {&account.pictures, ""};
    case CSIDL_PROFILE:
        return {&account.home, ""};
    case CSIDL_COMMON_DOCUMENTS:
        return {&account.public_share, ""};
    default:
        return {nullptr, ""};  // no folder here, a value with a flag bit among them
    }
}

}  // namespace

bool folder_path(char *out, const account_snapshot &account, int csidl)
{
    const folder f = folder_of(account, csidl);
    const std::size_t size = f.base == nullptr
                                 ? write_joined_path(out, MAX_PATH, f.part, {})
                                 : write_joined_path(out, MAX_PATH, f.base->view(), f.part);
    // A directory may hold any byte, but a row shows none that a reader or a terminal acts on.
    if (size == 0 || !is_printable({out, size})) {
        out[0] = '\0';
        return false;
    }
    return true;
}
