// Checks the whole POSIX lookup on any account: the snapshot built from one input, as the lookup
// builds it, and every CSIDL value's answer from it. The input is split at its NUL bytes into
// the values of HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_DATA_DIRS and
// XDG_CONFIG_DIRS, then the user database's home; the rest is the bytes of user-dirs.dirs.
//
// The expected answers are worked out here, apart from the program: the XDG Base Directory
// rules, the reference reader for the user directories, and a table of which CSIDL value is
// which folder written out below, not taken from the program's. Directories may be as long as
// PATH_MAX allows; an answer is at most MAX_PATH - 1 bytes and holds no control byte, or it is
// empty.
#include "check.h"
#include "freedesktop/folders.h"
#include "freedesktop/snapshot.h"
#include "reference_user_dirs.h"

#include "posix/shlobj.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

using fuzz::check;
using fuzz::check_equal;

bool absolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// `base` and `part` joined with exactly one '/', without trailing slashes; empty where the
// result would not be an absolute path that a directory can hold (PATH_MAX - 1 bytes).
std::string joined(std::string_view base, std::string_view part)
{
    if (!absolute(base)) {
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
    return path.size() <= PATH_MAX - 1 ? path : "";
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

// What a row may show of a folder: all of it, or nothing.
std::string printable(const std::string &path)
{
    if (path.size() > MAX_PATH - 1) {
        return "";
    }
    for (const char c : path) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return "";
        }
    }
    // In UTF-8, in any form, overlong ones too: the controls, the C1 controls, U+2028 to U+202E
    // (the line and paragraph separators and the bidirectional embeddings and overrides) and
    // U+2066 to U+2069 (the isolates).
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto lead = static_cast<unsigned char>(path[i]);
        const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
        if (length == 0 || i + length > path.size()) {
            continue;
        }
        unsigned long code = lead & (length == 2 ? 0x1fU : length == 3 ? 0x0fU : 0x07U);
        bool sequence = true;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(path[i + k]);
            sequence = sequence && next >= 0x80 && next <= 0xbf;
            code = code * 64 + (next & 0x3fU);
        }
        if (sequence &&
            (code <= 0x1f || (code >= 0x7f && code <= 0x9f) || (code >= 0x2028 && code <= 0x202e) ||
             (code >= 0x2066 && code <= 0x2069))) {
            return "";
        }
    }
    return path;
}

// A buffer as the lookup left it: a NUL within its `size` bytes, the text before it.
std::string_view text_in(const char *buffer, std::size_t size)
{
    const void *end = std::memchr(buffer, '\0', size);
    check(end != nullptr, "a NUL within the buffer");
    return {buffer, static_cast<std::size_t>(static_cast<const char *>(end) - buffer)};
}

// A directory of the snapshot: its text, whose size it must keep beside it.
std::string_view text_of(const path_buffer &path)
{
    const std::string_view text = text_in(path.text, sizeof path.text);
    check(path.size == text.size(), "a directory's size is its text's");
    return text;
}

std::string_view next_value(std::string_view &input)
{
    const std::size_t nul = input.find('\0');
    const std::string_view value = input.substr(0, nul);
    input = nul == std::string_view::npos ? "" : input.substr(nul + 1);
    return value;
}

// The directories of an account, as the rules give them.
struct directories {
    std::string home, config_home, data_home, cache_home, data_dir, config_dir;
    std::string desktop, documents, music, pictures, public_share, templates, videos;
};

// Which folder each CSIDL value is: the freedesktop counterparts that csidl documents.
std::string expected_answer(const directories &d, int csidl)
{
    switch (csidl) {
    case 0x00:  // CSIDL_DESKTOP
    case 0x10:  // CSIDL_DESKTOPDIRECTORY
        return printable(d.desktop);
    case 0x02:  // CSIDL_PROGRAMS
        return printable(joined(d.data_home, "applications"));
    case 0x05:  // CSIDL_PERSONAL, CSIDL_MYDOCUMENTS
        return printable(d.documents);
    case 0x07:  // CSIDL_STARTUP
        return printable(joined(d.config_home, "autostart"));
    case 0x0a:  // CSIDL_BITBUCKET
        return printable(joined(d.data_home, "Trash"));
    case 0x0d:  // CSIDL_MYMUSIC
        return printable(d.music);
    case 0x0e:  // CSIDL_MYVIDEO
        return printable(d.videos);
    case 0x14:  // CSIDL_FONTS
        return printable(joined(d.data_home, "fonts"));
    case 0x15:  // CSIDL_TEMPLATES
        return printable(d.templates);
    case 0x17:  // CSIDL_COMMON_PROGRAMS
        return printable(joined(d.data_dir, "applications"));
    case 0x18:  // CSIDL_COMMON_STARTUP
        return printable(joined(d.config_dir, "autostart"));
    case 0x1a:  // CSIDL_APPDATA
        return printable(d.config_home);
    case 0x1c:  // CSIDL_LOCAL_APPDATA
        return printable(d.data_home);
    case 0x20:  // CSIDL_INTERNET_CACHE
        return printable(d.cache_home);
    case 0x23:  // CSIDL_COMMON_APPDATA
        return printable(d.data_dir);
    case 0x26:  // CSIDL_PROGRAM_FILES
        return "/opt";
    case 0x27:  // CSIDL_MYPICTURES
        return printable(d.pictures);
    case 0x28:  // CSIDL_PROFILE
        return printable(d.home);
    case 0x2e:  // CSIDL_COMMON_DOCUMENTS
        return printable(d.public_share);
    default:
        return "";
    }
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
    build_base_dirs(s_account, environment, database_home);
    build_user_dirs(s_account, file, true);

    // The directories, by the XDG Base Directory rules.
    directories d;
    d.home = joined(absolute(environment.home) ? environment.home : database_home, "");
    const auto home_dir = [&](std::string_view value, std::string_view below_home) {
        return absolute(value) ? joined(value, "") : joined(d.home, below_home);
    };
    d.config_home = home_dir(environment.config_home, ".config");
    d.data_home = home_dir(environment.data_home, ".local/share");
    d.cache_home = home_dir(environment.cache_home, ".cache");
    d.data_dir = first_absolute(environment.data_dirs, "/usr/local/share");
    d.config_dir = first_absolute(environment.config_dirs, "/etc/xdg");
    check_equal(text_of(s_account.home), d.home, "the snapshot's home");
    check_equal(text_of(s_account.config_home), d.config_home, "the snapshot's config_home");
    check_equal(text_of(s_account.data_home), d.data_home, "the snapshot's data_home");
    check_equal(text_of(s_account.cache_home), d.cache_home, "the snapshot's cache_home");
    check_equal(text_of(s_account.first_data_dir), d.data_dir, "the snapshot's first_data_dir");
    check_equal(text_of(s_account.first_config_dir), d.config_dir,
                "the snapshot's first_config_dir");

    // The user directories: the reference reader's folder, else the default below home.
    const auto user_dir = [&](const char *name, std::string_view default_below_home) {
        const std::optional<std::string> reference =
            reference_user_dir(std::string(file), name, d.home);
        if (!reference.has_value()) {
            return joined(d.home, default_below_home);
        }
        return reference->size() <= PATH_MAX - 1 ? *reference : "";
    };
    d.desktop = user_dir("DESKTOP", "Desktop");
    d.documents = user_dir("DOCUMENTS", "");
    d.music = user_dir("MUSIC", "");
    d.pictures = user_dir("PICTURES", "");
    d.public_share = user_dir("PUBLICSHARE", "");
    d.templates = user_dir("TEMPLATES", "");
    d.videos = user_dir("VIDEOS", "");
    check_equal(text_of(s_account.desktop), d.desktop, "the snapshot's desktop");
    check_equal(text_of(s_account.documents), d.documents, "the snapshot's documents");
    check_equal(text_of(s_account.videos), d.videos, "the snapshot's videos");

    // Every value's answer, flag bits and values out of range included.
    for (int csidl = -2; csidl < 66; ++csidl) {  // the values run from 0 to 63
        for (const int flags : {0, 0x4000, 0x8000}) {
            char out[MAX_PATH];
            std::memset(out, 'J', sizeof out);
            const bool found = folder_path(out, s_account, csidl | flags);
            const std::string_view answer = text_in(out, sizeof out);
            check(found == !answer.empty(), "an answer is found where it is not empty");
            check_equal(answer, flags == 0 ? expected_answer(d, csidl) : "",
                        "the answer for the CSIDL value", csidl | flags);
        }
    }
    return 0;
}
