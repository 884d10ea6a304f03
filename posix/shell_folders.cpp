// SHGetSpecialFolderPathA for POSIX systems: each special folder answered by its freedesktop
// (XDG) counterpart, or no path where there is none.
#include "environment.h"
#include "read_file.h"
#include "shlobj.h"

#include "freedesktop/folders.h"
#include "freedesktop/snapshot.h"

#include <pwd.h>
#include <unistd.h>

// The process's environment; POSIX leaves declaring it to the program.
extern char **environ;

namespace {

// Whether an entry of the user database is a user's: not one of the old NIS compat lines (`+`,
// `+name`, `-name`), which musl reads from /etc/passwd as entries of uid 0, and not one without a
// name, which glibc takes.
bool is_users(const passwd &entry)
{
    return entry.pw_name != nullptr && entry.pw_name[0] != '\0' && entry.pw_name[0] != '+' &&
           entry.pw_name[0] != '-';
}

// The user database's home for the real user id, copied into `out`; empty when there is none.
// A fixed buffer: an entry that does not fit in it leaves the home unknown. Where the C library
// answers with an entry that is not a user's, the first entry of the id that is one is taken, as
// glibc's own reading of the file finds it.
std::string_view database_home(path_buffer &out)
{
    static char s_records[16384];  // static, as every large buffer: a small stack suffices
    const uid_t uid = getuid();
    passwd entry{};
    passwd *found = nullptr;
    if (getpwuid_r(uid, &entry, s_records, sizeof s_records, &found) != 0 || found == nullptr) {
        return {};
    }
    if (!is_users(*found)) {
        setpwent();
        do {
            found = getpwent();  // NOLINT(concurrency-mt-unsafe): one thread
        } while (found != nullptr && (found->pw_uid != uid || !is_users(*found)));
        const bool joined =
            found != nullptr && found->pw_dir != nullptr && join_path(out, found->pw_dir, {});
        endpwent();
        return joined ? out.view() : std::string_view();
    }
    if (found->pw_dir == nullptr || !join_path(out, found->pw_dir, {})) {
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
    static path_buffer s_database;
    static char s_file_name[PATH_MAX];
    // A hundred times what xdg-user-dirs-update writes: a longer file is no user-dirs.dirs of
    // its making, and its folders are unknown.
    static char s_file[65536];

    const account_environment environment = read_environment(environ);
    build_base_dirs(s_account, environment,
                    is_absolute(environment.home) ? std::string_view() : database_home(s_database));

    // A file whose name cannot be built is as unknown as one that cannot be opened.
    std::size_t size = 0;
    const file_outcome file = write_joined_path(s_file_name, sizeof s_file_name,
                                                s_account.config_home.view(), "user-dirs.dirs") != 0
                                  ? read_file(s_file_name, s_file, sizeof s_file, size)
                                  : file_outcome::failed;
    build_user_dirs(s_account, {s_file, size}, file != file_outcome::failed);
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
