// The benchmark's floor: what printing the report costs without a lookup, written apart from
// csidl. Each row's path is written in (rows.inc, generated from a csidl run on the account being
// measured) in a buffer of the size a lookup writes to; each is checked as a report must check
// it, with the C library: a NUL within the buffer and no control byte before it. Then the same
// 57 printf("%s: %s\n", name, path) calls and the same handling of a failed write.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int buffer_size = 260;  // the shell's MAX_PATH

struct row {
    const char *name;
    char path[buffer_size];
};

constexpr row s_rows[] = {
#include "rows.inc"
};

bool printable(const char (&path)[buffer_size])
{
    const void *end = std::memchr(path, '\0', sizeof path);
    return end != nullptr && std::none_of(path, static_cast<const char *>(end), [](char c) {
               return std::iscntrl(static_cast<unsigned char>(c)) != 0;
           });
}

}  // namespace

int main()
{
    int write_error = 0;
    for (const row &r : s_rows) {
        const char *path = printable(r.path) ? r.path : "";
        if (std::printf("%s: %s\n", r.name, path) < 0 && write_error == 0) {
            write_error = errno;
        }
    }
    if (std::fflush(stdout) != 0 && write_error == 0) {
        write_error = errno;
    }
    if (write_error != 0 || std::ferror(stdout) != 0) {
        (void)std::fprintf(stderr, "csidl: cannot write the report: %s\n",
                           std::strerror(write_error != 0 ? write_error : EIO));
        return 1;
    }
    return 0;
}
