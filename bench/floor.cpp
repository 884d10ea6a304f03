// The benchmark's floor: what printing the report costs without a lookup, written apart from
// csidl. Each row's path is written in (rows.inc, generated from a csidl run on the account being
// measured) in a buffer of the size a lookup writes to; each is checked as a report must check
// it, with the C library: a NUL within the buffer and no control byte before it. Then the same
// output: a static buffer for standard output, each line formatted by snprintf("%s: %s\n") and
// put by fputs, and the same handling of a failed write.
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
    static char s_output[8192];
    (void)std::setvbuf(stdout, s_output, _IOFBF, sizeof s_output);
    char line[32 + buffer_size];
    int write_error = 0;
    for (const row &r : s_rows) {
        (void)std::snprintf(line, sizeof line, "%s: %s\n", r.name, printable(r.path) ? r.path : "");
        if (std::fputs(line, stdout) < 0 && write_error == 0) {
            write_error = errno;
        }
    }
    if (std::fflush(stdout) != 0 && write_error == 0) {
        write_error = errno;
    }
    if (std::ferror(stdout) != 0 && write_error == 0) {
        write_error = errno != 0 ? errno : EIO;
    }
    if (write_error != 0) {
        (void)std::fprintf(stderr, "csidl: cannot write the report: %s\n",
                           std::strerror(write_error));
        return 1;
    }
    return 0;
}
