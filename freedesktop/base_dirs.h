// Where a POSIX account keeps its files: home and the XDG base directories, from the values of
// the environment variables (empty when unset). Pure: nothing but the arguments is read. Each
// directory may be as long as the system allows and hold any byte but NUL: whether it can be
// printed is asked of each answer built on it.
#ifndef CSIDL_FREEDESKTOP_BASE_DIRS_H
#define CSIDL_FREEDESKTOP_BASE_DIRS_H

#include "path.h"

#include <string_view>

// `home` ($HOME) if it is absolute, else `database_home` (the user database's home) if that is
// absolute. Fails, writing an empty string, when neither is usable: a $HOME that is absolute but
// longer than the system allows leaves the home unknown, as $HOME is what the account asked for.
bool home_dir(path_buffer &out, std::string_view home, std::string_view database_home);

// An XDG home directory: `value` if it is absolute, else `home` joined with `fallback`
// (".config", ".local/share", ".cache"). Relative or empty values are ignored; an
// absolute one that is too long leaves the directory unknown.
bool xdg_home_dir(path_buffer &out, std::string_view value, std::string_view home,
                  std::string_view fallback);

// The first absolute entry of the colon-separated `list`, else `fallback`; fails where that
// entry is too long, rather than passing it over for a later one.
bool xdg_first_system_dir(path_buffer &out, std::string_view list, std::string_view fallback);

#endif
