// The freedesktop user directories file, user-dirs.dirs, as written by xdg-user-dirs-update.
#ifndef CSIDL_POSIX_USER_DIRS_H
#define CSIDL_POSIX_USER_DIRS_H

#include "path.h"

#include <string_view>

// Finds the last usable `XDG_<name>_DIR="VALUE"` line in `file`, the file's bytes, and writes
// its folder to `out`. VALUE is "$HOME", "$HOME/" and a path below `home`, or an absolute path;
// inside the quotes a backslash escapes $ ` " and \ as in the shell. Lines of any other form,
// lines holding a NUL byte, "$HOME" values while `home` is empty, and folders longer than
// MAX_PATH - 1 bytes are unusable and ignored. Returns false, writing an empty string, when no
// line is usable. Reads nothing but its arguments.
bool find_user_dir(path_buffer &out, std::string_view file, std::string_view name,
                   std::string_view home);

#endif
