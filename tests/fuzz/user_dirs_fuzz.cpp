// Checks the user-dirs.dirs reader on any file, asked for several names at once as the lookup
// asks: each name is found where the reference reader finds a well-formed line, and its folder
// is the reference's wherever that fits PATH_MAX with its NUL, else empty. Every folder it
// gives is absolute, without a trailing slash (but the root itself) and without a NUL byte; a
// name not found is left empty. AddressSanitizer guards the reads.
#include "check.h"
#include "freedesktop/user_dirs.h"
#include "reference_user_dirs.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace {

using fuzz::check;
using fuzz::check_equal;

const std::string s_long_home = "/" + std::string(PATH_MAX - 20, 'h');
const std::string_view s_homes[] = {"/home/u", "/", "", "/home/u/", s_long_home, "relative"};
const std::string_view s_names[] = {"DOCUMENTS", "DESKTOP", "MUSIC", "X", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    // The first byte picks the home; the rest is the file.
    const std::string_view home = s_homes[data[0] % std::size(s_homes)];
    const std::string_view file(reinterpret_cast<const char *>(data + 1), size - 1);

    constexpr std::size_t count = std::size(s_names);
    static path_buffer s_folders[count];
    user_dir_request requests[count];
    for (std::size_t i = 0; i < count; ++i) {
        std::memset(&s_folders[i], 'J', sizeof s_folders[i]);
        requests[i] = {s_names[i], &s_folders[i], true};
    }
    begin_user_dirs(requests, count);
    find_user_dirs(requests, count, file, home);

    for (std::size_t i = 0; i < count; ++i) {
        const path_buffer &out = s_folders[i];
        const void *end = std::memchr(out.text, '\0', sizeof out.text);
        check(end != nullptr, "a NUL within the folder's buffer");
        const auto length = static_cast<std::size_t>(static_cast<const char *>(end) - out.text);
        check(out.size == length, "a folder's size is its text's");
        const std::optional<std::string> reference =
            reference_user_dir(std::string(file), std::string(s_names[i]), std::string(home));
        check(requests[i].found == reference.has_value(),
              "a name is found where the reference finds it");
        const std::string expected =
            reference.has_value() && reference->size() <= PATH_MAX - 1 ? *reference : "";
        check_equal(out.view(), expected, "the folder of the request", static_cast<long>(i));
        if (length != 0) {
            check(out.text[0] == '/', "a folder is absolute");
            check(length == 1 || out.text[length - 1] != '/', "a folder has no trailing slash");
        }
    }
    return 0;
}
