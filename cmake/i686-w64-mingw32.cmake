# Cross build for 32-bit Windows with MinGW-w64; programs and tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(triplet i686-w64-mingw32)
# Debian's i686-w64-mingw32-g++ is an alternative, the -win32 or the -posix threads variant,
# which build other bytes: a release names its variant here.
set(CSIDL_MINGW_CXX ${triplet}-g++ CACHE STRING "The MinGW-w64 C++ compiler")
set(CMAKE_CXX_COMPILER ${CSIDL_MINGW_CXX})
set(CMAKE_RC_COMPILER ${triplet}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(WINE_PROGRAM wine)
if(WINE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${WINE_PROGRAM})
endif()
