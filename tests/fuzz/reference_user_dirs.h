// The reference reader of user-dirs.dirs, one name at a time.
#ifndef CSIDL_TESTS_REFERENCE_USER_DIRS_H
#define CSIDL_TESTS_REFERENCE_USER_DIRS_H

#include "path.h"

#include <string_view>

// The folder of the last usable `XDG_<name>_DIR="VALUE"` line of `file`, by the rules of
// find_user_dirs; false, with an empty string, when no line is usable.
bool reference_find_user_dir(path_buffer &out, std::string_view file, std::string_view name,
                             std::string_view home);

#endif
