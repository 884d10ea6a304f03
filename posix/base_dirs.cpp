#include "base_dirs.h"

#include "text.h"

#include <algorithm>

namespace {

// A directory that the environment or the user database names. One that holds a newline is
// unusable, as one too long is: no report could show it as one line.
bool join_named(path_buffer &out, std::string_view dir, std::string_view rest)
{
    if (std::find(dir.begin(), dir.end(), '\n') != dir.end()) {
        dir = {};
    }
    return join_path(out, dir, rest);
}

}  // namespace

bool home_dir(path_buffer &out, std::string_view home, std::string_view database_home)
{
    return join_named(out, is_absolute(home) ? home : database_home, {});
}

bool xdg_home_dir(path_buffer &out, std::string_view value, std::string_view home,
                  std::string_view fallback)
{
    if (is_absolute(value)) {
        return join_named(out, value, {});
    }
    return join_path(out, home, fallback);
}

bool xdg_first_system_dir(path_buffer &out, std::string_view list, std::string_view fallback)
{
    while (!list.empty()) {
        const std::string_view dir = next_field(list, ':');
        if (is_absolute(dir)) {
            return join_named(out, dir, {});
        }
    }
    return join_path(out, fallback, {});
}
