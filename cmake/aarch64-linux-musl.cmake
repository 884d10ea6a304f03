# The static Linux program for ARM64 (cmake/linux_musl.cmake), cross-built with Debian's
# g++-aarch64-linux-gnu (its tests run it under qemu-user). Return addresses are signed where the
# processor can (pointer authentication, which needs nothing of the C library).
set(arch aarch64)
set(debian_arch arm64)
set(arch_flags -mbranch-protection=standard)
include(${CMAKE_CURRENT_LIST_DIR}/linux_musl.cmake)
