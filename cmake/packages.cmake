# The packages that cpack makes: a .tar.gz and a .deb of the POSIX program, a .zip of the Windows
# one. Their bytes depend on nothing but the sources: files dated by the release
# (cpack_options.cmake), in directories whose modes do not follow the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})

set(CPACK_PACKAGE_VERSION ${CSIDL_VERSION})
set(CPACK_PACKAGE_VENDOR "the csidl developers")
set(CPACK_PACKAGE_CONTACT ${CSIDL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list where the shell keeps its special folders")
set(CPACK_PACKAGE_DESCRIPTION [=[
csidl prints the 57 special folders of the Windows shell, one line each: the
folder's CSIDL name, a colon and its path. It reads no arguments, input or
configuration, creates no folder and writes no file.

On Linux and other POSIX systems each folder is answered by its freedesktop
counterpart: the XDG base directories (config, data and cache homes) and the
user directories of user-dirs.dirs (Desktop, Documents, Music and the like).
Folders without a counterpart print an empty path.

On Windows the same report comes from the shell itself, by a 32-bit console
program that runs on 32- and 64-bit Windows from Vista on.]=])
# The POSIX program is stripped as it is packed; the Windows one is already stripped when linked.
if(NOT WIN32)
  set(CPACK_STRIP_FILES ON)
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/cpack_options.cmake.in
               ${PROJECT_BINARY_DIR}/cpack_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_options.cmake)
# The static program's download is named as such downloads are: csidl-VERSION-linux-ARCH.
if(CSIDL_STATIC_MUSL)
  set(CPACK_PACKAGE_FILE_NAME csidl-${CSIDL_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A cross-built .deb is of the architecture built for, not of the machine that packs it; its
# Depends are found by dpkg-shlibdeps for that architecture (cpack_options.cmake).
if(CSIDL_DEBIAN_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CSIDL_DEBIAN_ARCH})
endif()
set(CPACK_DEBIAN_PACKAGE_VERSION ${CSIDL_DEBIAN_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CSIDL_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # Depends from the program's own shared libraries
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb_modes.cmake)  # CMake 3.19 and later
include(CPack)
