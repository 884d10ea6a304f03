// Checks the whole POSIX lookup on any account: the snapshot built from one input and every
// CSIDL value's answer from it. The input is split at its NUL bytes into the values of HOME,
// XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_DATA_DIRS and XDG_CONFIG_DIRS, then the
// user database's home; the rest is the bytes of user-dirs.dirs. Each answer is held to the
// freedesktop rules worked out here independently, and each user directory to the reference
// reader, so the program's reader must agree with it on every input. No answer holds a newline.
#include "folders.h"
#include "reference_user_dirs.h"
#include "snapshot.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

void check(bool promise)
{
    if (!promise) {
        std::abort();
    }
}

bool absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// `base` and `part` joined with exactly one '/', without trailing slashes; empty where the
// result would not be an absolute path of at most MAX_PATH - 1 bytes without a newline.
std::string joined(std::string_view base, std::string_view part)
{
    if (!absolute(base) || base.find('\n') != std::string_view::npos) {
        return "";
    }
    std::string path(base);
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    if (!part.empty()) {
        path += '/';
        path += part;
    }
    if (path.empty()) {
        path = "/";
    }
    return path.size() <= MAX_PATH - 1 ? path : "";
}

std::string first_absolute(std::string_view list, std::string_view fallback)
{
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view entry = list.substr(0, colon);
        if (absolute(entry)) {
            return joined(entry, "");
        }
        list = colon == std::string_view::npos ? "" : list.substr(colon + 1);
    }
    return joined(fallback, "");
}

// A buffer as the lookup left it: a NUL within its MAX_PATH bytes, the text before it.
std::string_view text_in(const char *buffer)
{
    const void *end = std::memchr(buffer, '\0', MAX_PATH);
    check(end != nullptr);
    return {buffer, static_cast<std::size_t>(static_cast<const char *>(end) - buffer)};
}

// A directory of the snapshot: its text, whose size it must keep beside it.
std::string_view text_of(const path_buffer &path)
{
    const std::string_view text = text_in(path.text);
    check(path.size == text.size());
    return text;
}

const folder *folder_of(int csidl)
{
    for (const folder &f : folders) {
        if (f.csidl == csidl) {
            return &f;
        }
    }
    return nullptr;
}

std::string_view next_value(std::string_view &input)
{
    const std::size_t nul = input.find('\0');
    const std::string_view value = input.substr(0, nul);
    input = nul == std::string_view::npos ? "" : input.substr(nul + 1);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char *>(data), size);
    account_environment environment;
    for (std::string_view account_environment::*value :
         {&account_environment::home, &account_environment::config_home,
          &account_environment::data_home, &account_environment::cache_home,
          &account_environment::data_dirs, &account_environment::config_dirs}) {
        environment.*value = next_value(input);
    }
    const std::string_view database_home = next_value(input);
    const std::string_view file = input;

    static account_snapshot s_account;
    std::memset(&s_account, 'J', sizeof s_account);  // junk that a careless builder would keep
    build_snapshot(s_account, environment, database_home, file);

    // The directories, by the XDG Base Directory rules.
    const std::string home =
        joined(absolute(environment.home) ? environment.home : database_home, "");
    check(text_of(s_account.home) == home);
    const auto home_dir = [&](std::string_view value, std::string_view below_home) {
        return absolute(value) ? joined(value, "") : joined(home, below_home);
    };
    check(text_of(s_account.config_home) == home_dir(environment.config_home, ".config"));
    check(text_of(s_account.data_home) == home_dir(environment.data_home, ".local/share"));
    check(text_of(s_account.cache_home) == home_dir(environment.cache_home, ".cache"));
    check(text_of(s_account.first_data_dir) ==
          first_absolute(environment.data_dirs, "/usr/local/share"));
    check(text_of(s_account.first_config_dir) ==
          first_absolute(environment.config_dirs, "/etc/xdg"));

    // The user directories: the reference reader's answer, else the default below home.
    for (const user_dir &dir : user_dirs) {
        const std::optional<std::string> reference =
            reference_user_dir(std::string(file), std::string(dir.name), home);
        check(text_of(s_account.*dir.folder) ==
              reference.value_or(joined(home, dir.default_below_home)));
    }

    // Every value's answer, flag bits and values out of range included.
    for (int csidl = -2; csidl < csidl_count + 2; ++csidl) {
        for (const int flags : {0, 0x4000, 0x8000}) {
            char out[MAX_PATH];
            std::memset(out, 'J', sizeof out);
            const bool found = folder_path(out, s_account, csidl | flags);
            const std::string_view answer = text_in(out);
            const folder *f = folder_of(csidl | flags);
            check(found == !answer.empty());
            check(f != nullptr || !found);
            if (f != nullptr) {
                check(answer == (f->base == nullptr
                                     ? joined(f->part, "")
                                     : joined(text_of(s_account.*f->base), f->part)));
            }
            check(answer.find('\n') == std::string_view::npos);  // one row, one line
            if (found) {
                check(answer.front() == '/');
                check(answer.size() == 1 || answer.back() != '/');
            }
        }
    }
    return 0;
}
