// The fuzz targets' promises. One that is broken says which, and both values (bytes outside
// printable ASCII written \xNN), then aborts: libFuzzer keeps the input, and the replay of the
// seeds names it.
#ifndef CSIDL_TESTS_FUZZ_CHECK_H
#define CSIDL_TESTS_FUZZ_CHECK_H

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

inline void print_bytes(std::string_view bytes)
{
    std::fputc('"', stderr);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= ' ' && byte <= '~' && c != '"' && c != '\\') {
            std::fputc(c, stderr);
        } else {
            std::fprintf(stderr, "\\x%02x", byte);
        }
    }
    std::fputc('"', stderr);
}

inline void check(bool promise, const char *what)
{
    if (!promise) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

inline void check_equal(std::string_view got, std::string_view expected, const char *what,
                        long which = -1)
{
    if (got == expected) {
        return;
    }
    std::fprintf(stderr, "broken promise: %s", what);
    if (which >= 0) {
        std::fprintf(stderr, " %ld", which);
    }
    std::fprintf(stderr, ": got ");
    print_bytes(got);
    std::fprintf(stderr, ", expected ");
    print_bytes(expected);
    std::fputc('\n', stderr);
    std::abort();
}

}  // namespace fuzz

#endif
