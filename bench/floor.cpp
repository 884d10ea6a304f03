// The benchmark's floor: what printing the report costs without a lookup, written apart from
// csidl. Each row's path is written in (rows.inc, generated from a csidl run on the account being
// measured) in a buffer of the size a lookup writes to; each is checked as a report must check
// it: memchr for a NUL within the buffer and a plain loop for a control byte before it. Then
// the cheapest plain output: a static buffer for standard output, each line put together with
// memcpy and written by one fwrite, and the same handling of a failed write.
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
    const auto *end = static_cast<const char *>(std::memchr(path, '\0', sizeof path));
    if (end == nullptr) {
        return false;
    }
    for (const char *c = path; c != end; ++c) {
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main()
{
    static char s_output[8192];
    (void)std::setvbuf(stdout, s_output, _IOFBF, sizeof s_output);
    char line[32 + buffer_size];
    int write_error = 0;
    for (const row &r : s_rows) {
        const char *path = printable(r.path) ? r.path : "";
        const std::size_t name_size = std::strlen(r.name);
        const std::size_t path_size = std::strlen(path);
        std::memcpy(line, r.name, name_size);
        std::memcpy(line + name_size, ": ", 2);
        std::memcpy(line + name_size + 2, path, path_size);
        line[name_size + 2 + path_size] = '\n';
        const std::size_t size = name_size + 3 + path_size;
        if (std::fwrite(line, 1, size, stdout) != size && write_error == 0) {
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
