# Debian's default build flags, as dpkg-buildflags gives them to a package of Debian's own: -g
# -O2 and the hardening (stack protector, _FORTIFY_SOURCE, relro). Asked in an empty environment,
# so that neither the builder's DEB_* variables nor a configuration of their own change them.
# Included before project(): the flags start the compiler's and the linker's.
find_program(CSIDL_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT CSIDL_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "CSIDL_DEBIAN_FLAGS needs dpkg-buildflags (Debian: dpkg-dev)")
endif()
foreach(kind IN ITEMS CPPFLAGS CXXFLAGS LDFLAGS)
  execute_process(COMMAND env -i PATH=/usr/bin:/bin ${CSIDL_DPKG_BUILDFLAGS} --get ${kind}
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
