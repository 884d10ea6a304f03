// Everything the POSIX lookup answers from, read once: the account's home, its XDG base
// directories and its user directories.
#ifndef CSIDL_FREEDESKTOP_SNAPSHOT_H
#define CSIDL_FREEDESKTOP_SNAPSHOT_H

#include "path.h"
#include "posix/environment.h"

#include <string_view>

// Each directory is a path of at most PATH_MAX - 1 bytes, or empty where it is unknown.
struct account_snapshot {
    path_buffer home;
    path_buffer config_home;
    path_buffer data_home;
    path_buffer cache_home;
    path_buffer first_data_dir;
    path_buffer first_config_dir;
    // The user directories, from user-dirs.dirs or their defaults.
    path_buffer desktop;
    path_buffer documents;
    path_buffer music;
    path_buffer pictures;
    path_buffer public_share;
    path_buffer templates;
    path_buffer videos;
};

// A user directory: its name in user-dirs.dirs, its place in the snapshot, and where below home
// it is without a well-formed line (what the freedesktop xdg-user-dir command answers).
struct user_dir {
    std::string_view name;
    path_buffer account_snapshot::*folder;
    std::string_view default_below_home;
};

inline constexpr user_dir user_dirs[] = {
    {"DESKTOP", &account_snapshot::desktop, "Desktop"},
    {"DOCUMENTS", &account_snapshot::documents, ""},
    {"MUSIC", &account_snapshot::music, ""},
    {"PICTURES", &account_snapshot::pictures, ""},
    {"PUBLICSHARE", &account_snapshot::public_share, ""},
    {"TEMPLATES", &account_snapshot::templates, ""},
    {"VIDEOS", &account_snapshot::videos, ""},
};

// The snapshot is built in two steps, as the second needs the first's config home to find the
// file: the home and the base directories, where `database_home` is the user database's home,
// consulted only where `environment.home` is not absolute; ...
void build_base_dirs(account_snapshot &out, const account_environment &environment,
                     std::string_view database_home);

// ... then the user directories, from `file`, the bytes of config_home/user-dirs.dirs (empty
// where there is none): each is the folder of the last line that names it (empty where that line
// cannot be read), or its default where no line names it. Where the file exists but could not be
// read whole (`file_read` false), every one is unknown (empty), as the folders it names are.
void build_user_dirs(account_snapshot &out, std::string_view file, bool file_read);

#endif
