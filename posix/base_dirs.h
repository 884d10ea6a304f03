// Where a POSIX account keeps its files: home and the XDG base directories.
#ifndef CSIDL_POSIX_BASE_DIRS_H
#define CSIDL_POSIX_BASE_DIRS_H

#include "path.h"

#include <string_view>

// $HOME if it is absolute, else the user database's home for the real user id if that is
// absolute. Fails, writing an empty string, when neither is usable.
bool home_dir(path_buffer &out);

// An XDG home directory: `variable` if it is set to an absolute path, else `home` joined with
// `fallback` (".config", ".local/share", ".cache"). Relative or empty values are ignored.
bool xdg_home_dir(path_buffer &out, const char *variable, std::string_view home,
                  std::string_view fallback);

// The first absolute entry of the colon-separated list in `variable`, else `fallback`.
bool xdg_first_system_dir(path_buffer &out, const char *variable, std::string_view fallback);

#endif
