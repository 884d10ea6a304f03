# Debian's default build flags, as dpkg-buildflags gives them to a package of Debian's own with
# every hardening feature (hardening=+all, as debhelper builds): -g -O2, the stack protector,
# _FORTIFY_SOURCE, PIE, relro and immediate binding. Asked in an empty environment, so that the
# builder's DEB_* variables and flags do not change them; a configuration that would (a line in
# /etc/dpkg/buildflags.conf or the user's own) stops the configure, as it would change the
# release's bytes. Included before project(): the flags start the compiler's and the linker's.
find_program(CSIDL_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT CSIDL_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "CSIDL_DEBIAN_FLAGS needs dpkg-buildflags (Debian: dpkg-dev)")
endif()
# A cross build names the Debian architecture that it builds for: its flags may differ.
set(CSIDL_DEBIAN_ARCH "" CACHE STRING "The Debian architecture built for (empty: this machine's)")
set(host_arch)
if(CSIDL_DEBIAN_ARCH)
  set(host_arch DEB_HOST_ARCH=${CSIDL_DEBIAN_ARCH})
endif()
set(buildflags env -i PATH=/usr/bin:/bin DEB_BUILD_MAINT_OPTIONS=hardening=+all ${host_arch}
    ${CSIDL_DPKG_BUILDFLAGS})
execute_process(COMMAND ${buildflags} --status WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                RESULT_VARIABLE failed OUTPUT_VARIABLE status ERROR_VARIABLE status)
string(REGEX MATCHALL "[A-Z]+FLAGS \\[[a-z]+\\]" origins "${status}")
list(FILTER origins EXCLUDE REGEX "\\[vendor\\]$")
if(failed OR origins)
  message(FATAL_ERROR "dpkg-buildflags does not give Debian's own flags (${origins}): "
                      "a buildflags.conf sets them")
endif()
foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(COMMAND ${buildflags} --get ${kind}
                  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} RESULT_VARIABLE failed
                  OUTPUT_VARIABLE debian_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
  endif()
endforeach()
set(CMAKE_CXX_FLAGS_INIT "${debian_CXXFLAGS} ${debian_CPPFLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${debian_LDFLAGS}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${debian_LDFLAGS}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${debian_LDFLAGS}")
