// The floor of a report: prints each argument as one line, through the same C runtime as
// csidl, and nothing else.
#include <cstdio>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        std::printf("%s\n", argv[i]);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
