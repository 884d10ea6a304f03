// The floor of a report: prints each argument as one line, through the same C runtime as
// csidl, with a static buffer of its own for standard output. Where HOME is unset or relative it
// asks the user database for the home first, with the same call and buffer as csidl, and uses
// nothing of the answer.
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    static char s_output[8192];
    (void)std::setvbuf(stdout, s_output, _IOFBF, sizeof s_output);
    const char *home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        char records[16384];
        passwd entry{};
        passwd *found = nullptr;
        (void)getpwuid_r(getuid(), &entry, records, sizeof records, &found);
    }
    for (int i = 1; i < argc; ++i) {
        std::printf("%s\n", argv[i]);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
