// libstdc++'s system header for a C library that is not glibc's, as GCC configures it for musl
// (its generic one): Debian's libstdc++ asks glibc's version here, which musl does not give.
#ifndef _GLIBCXX_OS_DEFINES
#define _GLIBCXX_OS_DEFINES 1
#endif
