#!/usr/bin/env bash
# The Debian package passes lintian with no error and no warning, and building it again from
# the same sources gives the same bytes. Usage: lintian_test.sh BUILD_DIR
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for build in first second; do
    (cd "$build_dir" && cpack -G DEB -B "$work/$build" >/dev/null)
    sleep 1  # so that a time stamp of the build would show
done
package=$(find "$work/first" -maxdepth 1 -name '*.deb')
[[ -n $package ]] || fail "cpack made no .deb"
cmp "$package" "$work/second/$(basename "$package")" || fail "a second build gave other bytes"

dpkg-deb --field "$package"
status=0
lintian --fail-on error,warning --display-info "$package" || status=$?
[[ $status -eq 0 ]] || fail "lintian found errors or warnings in $(basename "$package")"
