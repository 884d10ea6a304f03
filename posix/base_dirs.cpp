#include "base_dirs.h"

#include "text.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {

std::string_view environment(const char *variable)
{
    const char *value = std::getenv(variable);
    return value != nullptr ? value : std::string_view();
}

}  // namespace

bool home_dir(path_buffer &out)
{
    const std::string_view home = environment("HOME");
    if (is_absolute(home)) {
        return join_path(out, home, {});
    }

    // A fixed buffer: an entry that does not fit in it leaves the home unknown.
    char records[16384];
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(getuid(), &entry, records, sizeof records, &found) != 0 || found == nullptr ||
        entry.pw_dir == nullptr) {
        out[0] = '\0';
        return false;
    }
    return join_path(out, entry.pw_dir, {});
}

bool xdg_home_dir(path_buffer &out, const char *variable, std::string_view home,
                  std::string_view fallback)
{
    const std::string_view value = environment(variable);
    if (is_absolute(value)) {
        return join_path(out, value, {});
    }
    return join_path(out, home, fallback);
}

bool xdg_first_system_dir(path_buffer &out, const char *variable, std::string_view fallback)
{
    std::string_view list = environment(variable);
    while (!list.empty()) {
        const std::string_view dir = next_field(list, ':');
        if (is_absolute(dir)) {
            return join_path(out, dir, {});
        }
    }
    return join_path(out, fallback, {});
}
