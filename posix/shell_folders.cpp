// SHGetSpecialFolderPathA for POSIX systems: each special folder answered by its freedesktop
// (XDG) counterpart, or no path where there is none.
#include "folders.h"
#include "read_file.h"
#include "snapshot.h"

#include <pwd.h>
#include <unistd.h>

#include <shlobj.h>

// The process's environment; POSIX leaves declaring it to the program.
extern char **environ;

namespace {

// The user database's home for the real user id, copied into `out`; empty when there is none.
// A fixed buffer: an entry that does not fit in it leaves the home unknown.
std::string_view database_home(path_buffer &out)
{
    char records[16384];
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(getuid(), &entry, records, sizeof records, &found) != 0 || found == nullptr ||
        entry.pw_dir == nullptr || !join_path(out, entry.pw_dir, {})) {
        return {};
    }
    return out.view();
}

// The account as this process found it at the first lookup. A report asks for 57 folders from
// the same few inputs: reading them once gives every row the same view, at a fraction of the
// cost. Plain data without a constructor, so no guard or start-up code is needed.
account_snapshot s_account;
bool s_account_read = false;

void read_account()
{
    const account_environment environment = read_environment(environ);
    path_buffer database;
    build_base_dirs(s_account, environment,
                    is_absolute(environment.home) ? std::string_view() : database_home(database));

    static char s_file[65536];
    path_buffer file_name;
    const std::string_view file =
        join_path(file_name, s_account.config_home.view(), "user-dirs.dirs")
            ? read_regular_file(file_name.text, s_file, sizeof s_file)
            : std::string_view();
    build_user_dirs(s_account, file);
    s_account_read = true;
}

}  // namespace

BOOL SHGetSpecialFolderPathA(HWND /*owner*/, char *path, int csidl, BOOL /*create*/)
{
    if (!s_account_read) {
        read_account();
    }
    return folder_path(path, s_account, csidl) ? TRUE : FALSE;
}
