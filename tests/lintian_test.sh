#!/usr/bin/env bash
# The Debian package passes lintian with no error and no warning, building it again from the
# same sources, under another umask, gives the same bytes, and without dpkg-shlibdeps no package
# is made (it would have no Depends). Usage: lintian_test.sh BUILD_DIR
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for build in first:022 second:002; do
    (umask "${build#*:}" && cd "$build_dir" && cpack -G DEB -B "$work/${build%:*}" >/dev/null)
    sleep 1  # so that a time stamp of the build would show
done
package=$(find "$work/first" -maxdepth 1 -name '*.deb')
[[ -n $package ]] || fail "cpack made no .deb"
cmp "$package" "$work/second/$(basename "$package")" || fail "a second build gave other bytes"

dpkg-deb --field "$package"
status=0
lintian --fail-on error,warning --display-info "$package" || status=$?
[[ $status -eq 0 ]] || fail "lintian found errors or warnings in $(basename "$package")"

status=0
# cpack looks for its programs only below a root that has `file` and no dpkg-shlibdeps.
mkdir -p "$work/root/usr/bin"
ln -s "$(command -v file)" "$work/root/usr/bin/file"
(cd "$build_dir" && cpack -G DEB -B "$work/no_shlibdeps" -D "CMAKE_FIND_ROOT_PATH=$work/root" \
    -D CMAKE_FIND_ROOT_PATH_MODE_PROGRAM=ONLY) >"$work/no_shlibdeps.log" 2>&1 || status=$?
[[ $status -ne 0 ]] || fail "cpack succeeded without dpkg-shlibdeps"
grep -q "dpkg-shlibdeps not found" "$work/no_shlibdeps.log" || fail "$(cat "$work/no_shlibdeps.log")"
[[ -z $(find "$work/no_shlibdeps" -name '*.deb' 2>/dev/null) ]] || fail "a .deb without Depends was made"
