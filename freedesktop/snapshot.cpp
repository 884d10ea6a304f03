#include "snapshot.h"

#include "base_dirs.h"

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

void start_user_dirs(user_dirs_reader &reader, account_snapshot &out)
{
    reader.account = &out;
    for (std::size_t i = 0; i < std::size(user_dirs); ++i) {
        reader.requests[i] = {user_dirs[i].name, &(out.*user_dirs[i].folder), false};
    }
    begin_user_dirs(reader.requests, std::size(reader.requests));
}

void take_user_dirs_lines(void *reader, std::string_view lines, bool cut)
{
    auto &r = *static_cast<user_dirs_reader *>(reader);
    if (cut) {
        pass_over_long_line(r.requests, std::size(r.requests), lines);
    } else {
        find_user_dirs(r.requests, std::size(r.requests), lines, r.account->home.view());
    }
}

void finish_user_dirs(user_dirs_reader &reader, bool file_read)
{
    for (std::size_t i = 0; i < std::size(user_dirs); ++i) {
        user_dir_request &request = reader.requests[i];
        if (!file_read) {
            request.folder->clear();
        } else if (!request.found) {
            // A line that names a folder which cannot be built decides too: its row is empty,
            // never the default.
            join_path(*request.folder, reader.account->home.view(),
                      user_dirs[i].default_below_home);
        }
    }
}
