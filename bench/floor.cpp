// The benchmark's floor: csidl's report without a lookup. The same check that each path is one
// line, the same 57 printf("%s: %s\n", name, path) calls and the same handling of a failed
// write, with each row's path written in (rows.inc, generated from a csidl run on the account
// being measured), in a buffer of the size csidl's lookup writes to.
#include "one_line.h"

#include <shlobj.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

struct row {
    const char *name;
    char path[MAX_PATH];
};

constexpr row s_rows[] = {
#include "rows.inc"
};

}  // namespace

int main()
{
    int write_error = 0;
    for (const row &r : s_rows) {
        const char *path = is_one_line(r.path) ? r.path : "";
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
