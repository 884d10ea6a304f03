// The freedesktop user directories file, user-dirs.dirs, as written by xdg-user-dirs-update.
#ifndef CSIDL_POSIX_USER_DIRS_H
#define CSIDL_POSIX_USER_DIRS_H

#include "path.h"

#include <cstddef>
#include <string_view>

// One user directory to look for: `name` as in XDG_<name>_DIR, and where its folder goes.
struct user_dir_request {
    std::string_view name;
    path_buffer *folder;
};

// Reads `file`, the file's bytes, in one pass and writes to each request's folder the folder of
// the last usable `XDG_<name>_DIR="VALUE"` line for its name, or an empty string when no line
// is usable; the requests' names are distinct. VALUE is "$HOME", "$HOME/" and a path below `home`,
// or an absolute path; inside the quotes a backslash escapes $ ` " and \ as in the shell. Lines of
// any other form, lines holding a NUL byte, "$HOME" values while `home` is empty, and folders
// longer than MAX_PATH - 1 bytes are unusable and ignored. Reads nothing but its arguments.
void find_user_dirs(const user_dir_request *requests, std::size_t count, std::string_view file,
                    std::string_view home);

// find_user_dirs for the one name: false, with an empty string, when no line is usable.
inline bool find_user_dir(path_buffer &out, std::string_view file, std::string_view name,
                          std::string_view home)
{
    const user_dir_request request{name, &out};
    find_user_dirs(&request, 1, file, home);
    return out.size != 0;
}

#endif
