// Prints the system's words for each error code given, one a line, as csidl.exe words an error.
#include "system_error.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        char text[256];
        std::printf("%s\n", system_error_text(std::strtoul(argv[i], nullptr, 10), text));
    }
    return 0;
}
