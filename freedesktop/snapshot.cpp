#include "snapshot.h"

#include "base_dirs.h"
#include "user_dirs.h"

#include <string_view>  // std::size, as <iterator> gives it without the streams

void build_base_dirs(account_snapshot &out, const account_environment &environment,
                     std::string_view database_home)
{
    // An unknown home is empty, and every directory built on it fails.
    home_dir(out.home, environment.home, database_home);
    const std::string_view home = out.home.view();
    xdg_home_dir(out.config_home, environment.config_home, home, ".config");
    xdg_home_dir(out.data_home, environment.data_home, home, ".local/share");
    xdg_home_dir(out.cache_home, environment.cache_home, home, ".cache");
    xdg_first_system_dir(out.first_data_dir, environment.data_dirs, "/usr/local/share");
    xdg_first_system_dir(out.first_config_dir, environment.config_dirs, "/etc/xdg");
}

void build_user_dirs(account_snapshot &out, std::string_view file, bool file_read)
{
    user_dir_request requests[std::size(user_dirs)];
    for (std::size_t i = 0; i < std::size(user_dirs); ++i) {
        requests[i] = {user_dirs[i].name, &(out.*user_dirs[i].folder), false};
    }
    begin_user_dirs(requests, std::size(requests));
    if (!file_read) {
        return;  // every one unknown
    }
    find_user_dirs(requests, std::size(requests), file, out.home.view());
    for (std::size_t i = 0; i < std::size(user_dirs); ++i) {
        // A line that names a folder which cannot be built decides too: its row is empty, never
        // the default.
        if (!requests[i].found) {
            join_path(*requests[i].folder, out.home.view(), user_dirs[i].default_below_home);
        }
    }
}
