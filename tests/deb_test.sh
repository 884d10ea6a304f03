#!/usr/bin/env bash
# A .deb as it ships: of its architecture, with the Depends that README.md names for both .debs
# (as dpkg-shlibdeps finds it for the architecture), and accepted by lintian with nothing above
# info. Usage: deb_test.sh DIR ARCHITECTURE, DIR holding the one .deb of that architecture
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
debs=("$1"/*_"$2".deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
    fail "not one .deb for $2 in $1: ${debs[*]}"
fi
deb=${debs[0]}
architecture=$(dpkg-deb -f "$deb" Architecture)
[[ $architecture == "$2" ]] || fail "$(basename "$deb"): Architecture $architecture, not $2"
# shellcheck disable=SC2016 # backquotes, as the page writes them
page=$(grep -o '`Depends: [^`]*`' "$TESTS_DIR/../README.md" | head -n 1 | tr -d '`')
depends=$(dpkg-deb -f "$deb" Depends)
[[ "Depends: $depends" == "$page" ]] || fail "$(basename "$deb"): Depends: $depends; README.md says $page"
status=0
lintian --fail-on error,warning --display-info "$deb" || status=$?
[[ $status -eq 0 ]] || fail "lintian found errors or warnings in $(basename "$deb")"
