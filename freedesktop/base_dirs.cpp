/*
 * Picks the first usable absolute directory among the candidates and leaves copying, length checks
 * and failure to join_path.
 */
#include "base_dirs.h"

#include "text.h"

bool home_dir(path_buffer &out, std::string_view home, std::string_view database_home)
{
    return join_path(out, is_absolute(home) ? home : database_home, {});
}

bool xdg_home_dir(path_buffer &out, std::string_view value, std::string_view home,
                  std::string_view fallback)
{
    if (is_absolute(value)) {
        return join_path(out, value, {});
    }
    return join_path(out, home, fallback);
}

bool xdg_first_system_dir(path_buffer &out, std::string_view list, std::string_view fallback)
{
    // With "rel::/a:/b", "rel" and the empty field are skipped and "/a" is taken; "/b" is never
    // looked at.
    while (!list.empty()) {
        const std::string_view dir = next_field(list, ':');
        if (is_absolute(dir)) {
            return join_path(out, dir, {});
        }
    }
    return join_path(out, fallback, {});
}
