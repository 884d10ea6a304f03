// Prints the system's words for each error code given, one a line, as csidl.exe words an error;
// with --print first, reports each as csidl.exe reports a failed write (print_system_error), on
// standard error.
#include "system_error.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    const bool print = argc > 1 && std::strcmp(argv[1], "--print") == 0;
    for (int i = print ? 2 : 1; i < argc; ++i) {
        const unsigned long code = std::strtoul(argv[i], nullptr, 10);
        if (print) {
            print_system_error("cannot write the report", code);
            continue;
        }
        char text[256];
        std::printf("%s\n", system_error_text(code, text));
    }
    return 0;
}
