// A second reader of user-dirs.dirs, written apart from the program's from the format's rules, so
// that where the two differ one of them is wrong.
#ifndef CSIDL_TESTS_REFERENCE_USER_DIRS_H
#define CSIDL_TESTS_REFERENCE_USER_DIRS_H

#include <optional>
#include <string>

// The folder of the last line of `file` that names it, `XDG_<name>_DIR=`, of any length, or empty
// where that line cannot be read or its base is not absolute; none without such a line.
std::optional<std::string> reference_user_dir(const std::string &file, const std::string &name,
                                              const std::string &home);

#endif
