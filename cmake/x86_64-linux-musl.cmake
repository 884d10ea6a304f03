# The static Linux program for x86-64 (cmake/linux_musl.cmake).
set(arch x86_64)
set(debian_arch amd64)
set(arch_flags)
include(${CMAKE_CURRENT_LIST_DIR}/linux_musl.cmake)
