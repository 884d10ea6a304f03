#!/usr/bin/env bash
# Installs from Debian's packages whatever the test suites need that is missing, on Debian 12 or 13:
# through apt-get, as root or via sudo, without questions. On a system without apt-get it names
# the packages it would need and stops.
set -euo pipefail

packages=(
    cmake make g++ libgtest-dev xdg-user-dirs man-db    # build, tests, the man page
    strace                                              # the count of the report's writes
    clang libclang-rt-dev                               # sanitizers and libFuzzer
    clang-format clang-tidy shellcheck                  # lint
    dpkg-dev file lintian fakeroot diffoscope-minimal   # the packages, and their rebuild
    git devscripts bubblewrap                           # releases, their hardening check, their sandbox
    gnupg openssl osslsigncode unzip faketime           # signed releases, with throwaway keys
    python3 g++-mingw-w64-i686 wine wine32:i386 wine64  # the Windows program, 32- and 64-bit
    locales                                             # a Japanese locale for Wine
    musl-dev musl-dev:arm64 g++-aarch64-linux-gnu       # the static programs, x86-64 and ARM64
    libc6:arm64 qemu-user-static                        # the arm64 .deb's Depends; ARM64 runs
    valgrind hyperfine                                  # the benchmark, which the pages name
)

if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
    echo "The test suites need these Debian packages or their like: ${packages[*]}" >&2
    echo "This system has no apt-get: install them and run this command again." >&2
    exit 1
fi

# Where the suites are known to work: Debian 12 and 13 (CI runs them on both). Elsewhere this
# stops before it changes anything: Debian 11 lacks packages that they need (libclang-rt-dev).
# shellcheck source=/dev/null
system=$(. /etc/os-release 2>/dev/null && echo "${ID:-?} ${VERSION_ID:-?}")
case $system in
"debian 12" | "debian 13") ;;
*)
    echo "The test suites run on Debian 12 and 13, not on ${system}: nothing was installed." \
        "The run command needs only CMake and a C++ compiler." >&2
    exit 1
    ;;
esac

as_root=()
if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null || { echo "Installing packages needs root or sudo." >&2; exit 1; }
    as_root=(sudo)
fi

installed() { dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null | grep -qx 'install ok installed'; }

# 32-bit Wine comes from the i386 architecture; musl and the C library for ARM64, from arm64.
for architecture in i386 arm64; do
    if ! dpkg --print-foreign-architectures | grep -qx "$architecture"; then
        "${as_root[@]}" dpkg --add-architecture "$architecture"
    fi
done
missing=()
for package in "${packages[@]}"; do
    installed "$package" || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" apt-get update
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y --no-install-recommends "${missing[@]}"
fi
