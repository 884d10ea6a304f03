# The Windows program's resources, header and runtime, the same for MinGW and MSVC: the
# application manifest and the version information (csidl.rc), a header for Windows Vista and
# later with ASLR, DEP and terminal-server awareness, and no runtime DLL to ship. Only the MinGW
# build is tested here.
enable_language(RC)
set(CSIDL_MANIFEST ${PROJECT_BINARY_DIR}/csidl.manifest)
configure_file(${PROJECT_SOURCE_DIR}/csidl.manifest.in ${CSIDL_MANIFEST} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/csidl.rc.in ${PROJECT_BINARY_DIR}/csidl.rc @ONLY)
target_sources(csidl PRIVATE ${PROJECT_BINARY_DIR}/csidl.rc)
set_source_files_properties(${PROJECT_BINARY_DIR}/csidl.rc PROPERTIES
                            OBJECT_DEPENDS ${CSIDL_MANIFEST})
target_link_libraries(csidl PRIVATE shell32)

if(MSVC)
  # The manifest comes from csidl.rc alone, so the linker must not make one of its own.
  # Version 6.0 (Vista) for the subsystem and the system; SafeSEH, as MSVC's code needs.
  set_target_properties(csidl PROPERTIES MSVC_RUNTIME_LIBRARY MultiThreaded$<$<CONFIG:Debug>:Debug>)
  target_link_options(csidl PRIVATE /MANIFEST:NO /SUBSYSTEM:CONSOLE,6.00 /DYNAMICBASE /NXCOMPAT
                                    /TSAWARE /SAFESEH)
else()
  # Static: only system DLLs are imported (no libgcc or libstdc++ DLLs to ship). Fatal warnings:
  # ld only warns when a second manifest resource would be linked in. No time stamp in the
  # header, so that the same sources give the same bytes (the checksum follows it).
  target_link_options(csidl PRIVATE -static -Wl,--fatal-warnings -Wl,--no-insert-timestamp)
  # OS and subsystem version 6.0. NO_SEH: GCC's i686 code unwinds with DWARF tables and
  # registers no frame-based SEH handler.
  target_link_options(csidl PRIVATE
    -Wl,--major-os-version,6,--minor-os-version,0
    -Wl,--major-subsystem-version,6,--minor-subsystem-version,0
    -Wl,--dynamicbase,--nxcompat,--tsaware,--no-seh)
endif()

# As a Windows user unpacks it: one folder with the program and its papers beside it.
install(TARGETS csidl RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION .)
