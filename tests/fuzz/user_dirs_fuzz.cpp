// Checks the user-dirs.dirs reader on any file: it gives the reference reader's answer, and every
// folder it accepts is absolute, fits MAX_PATH with its NUL, has no trailing slash (but the root
// itself) and holds no NUL byte; a refusal leaves an empty string. AddressSanitizer guards the
// reads.
#include "reference_user_dirs.h"
#include "user_dirs.h"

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

const std::string s_long_home = "/" + std::string(250, 'h');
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

    for (const std::string_view name : s_names) {
        path_buffer out;
        std::memset(&out, 'J', sizeof out);
        const bool found = find_user_dir(out, file, name, home);
        const void *end = std::memchr(out.text, '\0', sizeof out.text);
        check(end != nullptr);
        const auto length = static_cast<std::size_t>(static_cast<const char *>(end) - out.text);
        check(out.size == length);
        const std::optional<std::string> reference =
            reference_user_dir(std::string(file), std::string(name), std::string(home));
        check(found == reference.has_value());
        check(std::string_view(out.text, length) == reference.value_or(""));
        if (!found) {
            check(length == 0);
            continue;
        }
        check(out.text[0] == '/');
        check(length <= MAX_PATH - 1);
        check(length == 1 || out.text[length - 1] != '/');
    }
    return 0;
}
