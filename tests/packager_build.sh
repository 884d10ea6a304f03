#!/usr/bin/env bash
# A packager's build of csidl, not through the presets: configured as the packager would, then
# built, tested by ctest and installed into a staging directory (DESTDIR).
#   debhelper  as Debian's debhelper does it: a build directory obj-<triplet> inside the source
#              tree, build type None, the install prefix /usr, and Debian's build flags with all
#              hardening on (dpkg-buildflags)
#   clang      a plain configure with clang++, in a build directory outside the tree
#   page CXX   BUILDING.md's commands for a distribution's build, as the page writes them, with
#              the compiler CXX and no flags (build type None: -O0), in a clone of HEAD; with a
#              CMake older than the tests need (Debian 11's), as the page says: its ctest line
#              fails, finding no test, and the build without that line passes
# Usage: packager_build.sh debhelper|clang|page CXX
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
build=
clean_up() {
    [[ -z $build || $build == "$work"/* ]] || rm -rf "$build"
    rm -rf "$work"
}
trap clean_up EXIT

case ${1:-} in
debhelper)
    build=obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    # debhelper hands CMake the preprocessor's flags with the compiler's.
    CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
    LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
    export CXXFLAGS LDFLAGS
    echo "CXXFLAGS=$CXXFLAGS"
    echo "LDFLAGS=$LDFLAGS"
    configure=(-DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_SYSCONFDIR=/etc
               -DCMAKE_INSTALL_LOCALSTATEDIR=/var -DCMAKE_EXPORT_NO_PACKAGE_REGISTRY=ON
               -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF -DFETCHCONTENT_FULLY_DISCONNECTED=ON
               -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DCMAKE_VERBOSE_MAKEFILE=ON
               "-DCMAKE_INSTALL_LIBDIR=lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)")
    ;;
clang)
    build=$work/build
    configure=(-DCMAKE_CXX_COMPILER=clang++)
    ;;
page)
    [[ -n ${2:-} ]] || { echo "usage: $0 page CXX" >&2; exit 2; }
    commands=$(awk '/^## A distribution.s build/ { found = 1 } found && /^```sh$/ { inside = 1; next }
                    inside && /^```$/ { exit } inside' BUILDING.md)
    [[ -n $commands ]] || { echo "BUILDING.md's commands for a distribution's build are missing" >&2; exit 1; }
    git clone -q . "$work/csidl"
    cd "$work/csidl"
    echo "$commands"
    build() { env -u CXXFLAGS -u LDFLAGS CXX="$2" CTEST_OUTPUT_ON_FAILURE=1 bash -euo pipefail -c "$1"; }
    cmake_version=$(cmake --version | sed -n 's/^cmake version //p')
    if [[ $(printf '%s\n' 3.22 "$cmake_version" | sort -V | head -n 1) != 3.22 ]]; then
        # Older than the tests need: as the page says, the ctest line finds none and fails, and
        # the build without that line passes.
        echo "== CMake $cmake_version: the ctest line must fail"
        if build "$commands" "$2" >"$work/log" 2>&1 || ! grep -qF 'No tests were found' "$work/log"; then
            cat "$work/log" >&2
            echo "on CMake $cmake_version the ctest line did not fail for want of tests" >&2
            exit 1
        fi
        commands=$(grep -vF 'ctest --no-tests=error' <<<"$commands")
        echo "== CMake $cmake_version: without the ctest line"
        echo "$commands"
    fi
    build "$commands" "$2"
    find staging -type f | sort
    exit 0
    ;;
*) echo "usage: $0 debhelper|clang|page CXX" >&2; exit 2 ;;
esac

rm -rf "$build"
cmake -S . -B "$build" "${configure[@]}"
cmake --build "$build" --parallel "$(nproc)"
(cd "$build" && CTEST_OUTPUT_ON_FAILURE=1 ctest --no-tests=error --parallel "$(nproc)")
DESTDIR=$work/staging cmake --install "$build"
find "$work/staging" -type f | sed "s|^$work/staging||" | sort
