// The special folders that have a path on POSIX systems, and where their answers come from.
#ifndef CSIDL_FREEDESKTOP_FOLDERS_H
#define CSIDL_FREEDESKTOP_FOLDERS_H

#include "path.h"
#include "snapshot.h"

#include <string_view>

// CSIDL values run from 0 to csidl_count - 1; a value with a flag bit is outside.
constexpr int csidl_count = 64;

// A special folder: `part` joined below the snapshot's directory `base`, or, where `base` is
// null, the fixed path `part`.
struct folder {
    int csidl;
    path_buffer account_snapshot::*base;
    std::string_view part;
};

// Every CSIDL value absent here has no path on POSIX systems.
inline constexpr folder folders[] = {
    {CSIDL_DESKTOP, &account_snapshot::desktop, ""},
    {CSIDL_PROGRAMS, &account_snapshot::data_home, "applications"},
    {CSIDL_PERSONAL, &account_snapshot::documents, ""},  // also CSIDL_MYDOCUMENTS
    {CSIDL_STARTUP, &account_snapshot::config_home, "autostart"},
    {CSIDL_BITBUCKET, &account_snapshot::data_home, "Trash"},
    {CSIDL_MYMUSIC, &account_snapshot::music, ""},
    {CSIDL_MYVIDEO, &account_snapshot::videos, ""},
    {CSIDL_DESKTOPDIRECTORY, &account_snapshot::desktop, ""},
    {CSIDL_FONTS, &account_snapshot::data_home, "fonts"},
    {CSIDL_TEMPLATES, &account_snapshot::templates, ""},
    {CSIDL_COMMON_PROGRAMS, &account_snapshot::first_data_dir, "applications"},
    {CSIDL_COMMON_STARTUP, &account_snapshot::first_config_dir, "autostart"},
    {CSIDL_APPDATA, &account_snapshot::config_home, ""},
    {CSIDL_LOCAL_APPDATA, &account_snapshot::data_home, ""},
    {CSIDL_INTERNET_CACHE, &account_snapshot::cache_home, ""},
    {CSIDL_COMMON_APPDATA, &account_snapshot::first_data_dir, ""},
    {CSIDL_PROGRAM_FILES, nullptr, "/opt"},
    {CSIDL_MYPICTURES, &account_snapshot::pictures, ""},
    {CSIDL_PROFILE, &account_snapshot::home, ""},
    {CSIDL_COMMON_DOCUMENTS, &account_snapshot::public_share, ""},
};

// Writes the answer for `csidl` into `out`, which holds MAX_PATH bytes: the folder's directory
// copied out of the snapshot, with its part after it. Fails, writing an empty string, for a value
// with no folder here (also every value with a flag bit), or a folder whose directory is unknown,
// or whose path is longer than MAX_PATH - 1 bytes or holds a control byte.
bool folder_path(char *out, const account_snapshot &account, int csidl);

#endif
