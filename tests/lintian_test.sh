#!/usr/bin/env bash
# The Debian package passes lintian with no error and no warning. Usage: lintian_test.sh BUILD_DIR
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
build_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build_dir" && cpack -G DEB -B "$work" >/dev/null)
package=$(find "$work" -maxdepth 1 -name '*.deb')
[[ -n $package ]] || fail "cpack made no .deb"
dpkg-deb --field "$package"
status=0
lintian --fail-on error,warning --display-info "$package" || status=$?
[[ $status -eq 0 ]] || fail "lintian found errors or warnings in $(basename "$package")"
