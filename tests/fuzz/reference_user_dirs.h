// A second reader of user-dirs.dirs, written apart from the program's from the format's rules, so
// that where the two differ one of them is wrong.
#ifndef CSIDL_TESTS_REFERENCE_USER_DIRS_H
#define CSIDL_TESTS_REFERENCE_USER_DIRS_H

#include <optional>
#include <string>

// The folder of the last well-formed `XDG_<name>_DIR="VALUE"` line of `file`, of any length, or
// empty where that line's base is not absolute; none without such a line.
std::optional<std::string> reference_user_dir(const std::string &file, const std::string &name,
                                              const std::string &home);

#endif
