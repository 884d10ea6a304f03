// The freedesktop user directories file, user-dirs.dirs, as written by xdg-user-dirs-update.
#ifndef CSIDL_FREEDESKTOP_USER_DIRS_H
#define CSIDL_FREEDESKTOP_USER_DIRS_H

#include "path.h"

#include <cstddef>
#include <string_view>

// One user directory to look for: `name` as in XDG_<name>_DIR, where its folder goes, and
// whether a line named it.
struct user_dir_request {
    std::string_view name;
    path_buffer *folder;
    bool found;
};

// Sets every request to not found, with an empty folder: what a file without lines gives.
void begin_user_dirs(user_dir_request *requests, std::size_t count);

// Reads `file`, the whole of a user-dirs.dirs: for each request, the last line that names it,
// `XDG_<name>_DIR=` after blanks, decides. Such a line sets `found`, and its folder is the one
// that the line's `"VALUE"` names, or empty where the line cannot be read or no folder can be
// built (longer than PATH_MAX - 1 bytes, or "$HOME" while `home` is empty). The requests' names
// are distinct.
//
// VALUE is "$HOME", "$HOME/" and a path below `home`, or an absolute path; inside the quotes a
// backslash escapes $ ` " and \ as in the shell. A line that names a request but holds a NUL
// byte, a value of another form, an unescaped $ or ` (an expansion), or anything after the
// closing quote but blanks and a comment, cannot be read. Lines that name no request are
// ignored. A line ends at LF or CR LF; the last may have no end. Reads nothing but its arguments.
void find_user_dirs(user_dir_request *requests, std::size_t count, std::string_view file,
                    std::string_view home);

#endif
