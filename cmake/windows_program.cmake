# The Windows program's resources, header and runtime, the same for MinGW and MSVC: the
# application manifest and the version information (csidl.rc), a header for Windows Vista and
# later with ASLR, DEP and terminal-server awareness, and no runtime DLL to ship. Only the MinGW
# build is tested here.
enable_language(RC)
if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
  message(FATAL_ERROR "csidl.exe is a 32-bit x86 program, as its manifest says: configure for "
                      "x86 (Visual Studio: -A Win32)")
endif()

# The version resource: a build between releases, or of uncommitted changes, is a pre-release,
# and its fourth field counts the commits since the last release.
set(CSIDL_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},${CSIDL_DEV_COUNT})
set(CSIDL_FILEFLAGS VS_FF_PRERELEASE)
if(CSIDL_RELEASED AND NOT CSIDL_DIRTY)
  set(CSIDL_FILEFLAGS 0)
endif()
set(CSIDL_MANIFEST ${PROJECT_BINARY_DIR}/csidl.manifest)
configure_file(${PROJECT_SOURCE_DIR}/csidl.manifest.in ${CSIDL_MANIFEST} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/csidl.rc.in ${PROJECT_BINARY_DIR}/csidl.rc.configured @ONLY)
# The resource compiler reads the manifest through csidl.rc, which no generator follows: csidl.rc
# is made anew whenever the manifest changes, so that every generator compiles it again.
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/csidl.rc
                   COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/csidl.rc.configured
                           ${PROJECT_BINARY_DIR}/csidl.rc
                   DEPENDS ${PROJECT_BINARY_DIR}/csidl.rc.configured ${CSIDL_MANIFEST} VERBATIM)
target_sources(csidl PRIVATE ${PROJECT_BINARY_DIR}/csidl.rc)

# The program's header and runtime, for every program built as csidl.exe is. SHELL32 is loaded
# at the first lookup, from the system's folder and with what it loads looked for there alone:
# by MSVC's delay load, and for MinGW, whose ld has none, by windows/shell_folders.cpp, which
# defines the lookup that the report calls (with _SHELL32_, <shlobj.h> declares it without
# dllimport, as for SHELL32's own sources).
add_library(csidl_windows_program INTERFACE)
if(MSVC)
  target_link_libraries(csidl_windows_program INTERFACE shell32 delayimp)
  target_link_options(csidl_windows_program INTERFACE /DELAYLOAD:shell32.dll /DEPENDENTLOADFLAG:0x800)
else()
  target_sources(csidl_windows_program INTERFACE ${PROJECT_SOURCE_DIR}/windows/shell_folders.cpp
                                                 ${PROJECT_SOURCE_DIR}/windows/stack_guard.cpp)
  target_compile_definitions(csidl_windows_program INTERFACE _SHELL32_)
endif()
if(MSVC)
  # The manifest comes from csidl.rc alone, so the linker must not make one of its own.
  # Version 6.0 (Vista) for the subsystem and the system; SafeSEH, as MSVC's x86 code needs.
  # /Brepro: no time stamp, so that the same sources give the same bytes.
  set_target_properties(csidl PROPERTIES MSVC_RUNTIME_LIBRARY MultiThreaded$<$<CONFIG:Debug>:Debug>)
  target_compile_options(csidl_windows_program INTERFACE /Brepro)
  target_link_options(csidl_windows_program INTERFACE /MANIFEST:NO /SUBSYSTEM:CONSOLE,6.00
                      /DYNAMICBASE /NXCOMPAT /TSAWARE /SAFESEH /Brepro)
else()
  # Static: only system DLLs are imported (no libgcc or libstdc++ DLLs to ship). Fatal warnings:
  # ld only warns when a second manifest resource would be linked in. No time stamp in the
  # header, so that the same sources give the same bytes (the checksum follows it). Stripped as
  # it is linked (-s), so that the program tested is the program shipped: strip would write a
  # time stamp of its own and leave a COFF string table after the last section.
  target_link_options(csidl_windows_program INTERFACE -static -s -Wl,--fatal-warnings
                      -Wl,--no-insert-timestamp)
  # The stack protector, with a canary of the program's own (windows/stack_guard.cpp): libssp's
  # loads DLLs before main, and is a constant where the crypto provider is missing.
  target_compile_options(csidl_windows_program INTERFACE -fstack-protector-strong)
  # OS and subsystem version 6.0. NO_SEH: GCC's i686 code unwinds with DWARF tables and
  # registers no frame-based SEH handler.
  target_link_options(csidl_windows_program INTERFACE
    -Wl,--major-os-version,6,--minor-os-version,0
    -Wl,--major-subsystem-version,6,--minor-subsystem-version,0
    -Wl,--dynamicbase,--nxcompat,--tsaware,--no-seh)
endif()
target_link_libraries(csidl PRIVATE csidl_windows_program)

# As a Windows user unpacks it: one folder with the program and its papers beside it, as text
# files that Windows opens (CRLF line ends, .txt names). The program is installed as it was
# linked, already stripped.
set(CSIDL_README_TITLE "csidl ${CSIDL_VERSION} for Windows")
string(LENGTH "${CSIDL_README_TITLE}" title_length)
string(REPEAT "=" ${title_length} CSIDL_README_RULE)  # as long as the title
configure_file(${PROJECT_SOURCE_DIR}/windows/README.txt ${PROJECT_BINARY_DIR}/README.txt @ONLY
               NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY
               NEWLINE_STYLE CRLF)
set(CMAKE_STRIP "")
install(TARGETS csidl RUNTIME DESTINATION .)
install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
