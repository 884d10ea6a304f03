# A static Linux program against musl (Debian's musl-dev), for the architecture `arch` that the
# including toolchain file sets, built by Debian's GCC for it: one executable that needs no loader
# and no library, so that it runs on any Linux of that architecture, whatever its C library.
#
# Debian has no C++ compiler for musl, but the program needs nothing of the C++ runtime (it is
# built without exceptions) and, of libstdc++, only headers that the C library does not
# configure: musl's headers in place of glibc's, libstdc++'s after ours (musl/), and the link
# made by hand, as musl-gcc makes it but for a position-independent static program
# (musl's rcrt1.o relocates it at start).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${arch})
set(CMAKE_CXX_COMPILER ${arch}-linux-gnu-g++)
set(CSIDL_STATIC_MUSL ON)
set(musl_include /usr/include/${arch}-linux-musl)
set(musl_lib /usr/lib/${arch}-linux-musl)
if(NOT EXISTS ${musl_lib}/rcrt1.o)
  message(FATAL_ERROR "No musl for ${arch} (Debian: musl-dev:${debian_arch})")
endif()

# libstdc++'s headers, as the compiler finds them (each compiler has its own), and the
# compiler's own (stddef.h and the like).
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -xc++ -E -v /dev/null OUTPUT_QUIET
                ERROR_VARIABLE search RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} not found (Debian: g++-${arch}-linux-gnu)")
endif()
string(REGEX MATCH "search starts here:\n(.*)End of search list" search "${search}")
string(REGEX MATCHALL "[^\n ]*/c\\+\\+/[^\n]*" cxx_headers "${CMAKE_MATCH_1}")
list(FILTER cxx_headers EXCLUDE REGEX "/backward$")
foreach(file IN ITEMS include crtbeginS.o crtendS.o libgcc.a)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${file}
                  OUTPUT_VARIABLE gcc_${file} OUTPUT_STRIP_TRAILING_WHITESPACE)
endforeach()

set(headers -nostdinc -isystem ${CMAKE_CURRENT_LIST_DIR}/musl)
foreach(dir IN LISTS cxx_headers musl_include gcc_include)
  list(APPEND headers -isystem ${dir})
endforeach()
string(REPLACE ";" " " headers "${headers}")
# Every hardening that a static program can have on top of Debian's flags: position-independent,
# so that its place is random, and stack clash protection.
# CMake reads a toolchain file more than once: the flags go in once.
if(NOT DEFINED csidl_musl_flags)
  set(csidl_musl_flags "${headers} -fPIE -fstack-clash-protection ${arch_flags}")
  string(APPEND CMAKE_CXX_FLAGS_INIT " ${csidl_musl_flags}")
endif()
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> -static-pie -nostdlib ${musl_lib}/rcrt1.o ${musl_lib}/crti.o ${gcc_crtbeginS.o} <OBJECTS> -o <TARGET> <LINK_LIBRARIES> -L${musl_lib} -lc ${gcc_libgcc.a} ${gcc_crtendS.o} ${musl_lib}/crtn.o")
