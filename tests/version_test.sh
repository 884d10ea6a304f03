#!/usr/bin/env bash
# What version and date a build says it is, from project()'s version and the changelog's
# sections (cmake/version.cmake), for a table of changelogs.
# Usage: version_test.sh CMAKE SOURCE_DIR
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
cmake=$1
module=$2/cmake/version.cmake
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/print.cmake" <<CMAKE
include($module)
message("\${CSIDL_VERSION} \${CSIDL_DEBIAN_VERSION} \${CSIDL_VERSION_QUAD} \${CSIDL_RELEASED}")
message("\${CSIDL_RELEASE_DATE} \${CSIDL_RELEASE_EPOCH} \${CSIDL_DEBIAN_DATE}")
CMAKE

# check VERSION SECTIONS EXPECTED: SECTIONS, one heading a line, make the changelog; what the
# module prints, or its error, holds EXPECTED.
check() {
    mkdir -p "$work/tree"
    printf '# Changelog\n\n%s\n' "$2" >"$work/tree/CHANGELOG.md"
    local major minor patch output
    IFS=. read -r major minor patch <<<"$1"
    output=$("$cmake" -DPROJECT_SOURCE_DIR="$work/tree" -DPROJECT_VERSION="$1" \
        -DPROJECT_VERSION_MAJOR="$major" -DPROJECT_VERSION_MINOR="$minor" \
        -DPROJECT_VERSION_PATCH="$patch" -P "$work/print.cmake" 2>&1 | grep -v '^-- ' |
        tr -s ' \n' ' ' || true)
    [[ $output == *"$3"* ]] || fail "version $1 with sections [$2]: got '$output', not '$3'"
}

check 1.1.0 "## [1.1.0] - 2026-12-20
## [1.0.0] - 2026-11-01" \
    "1.1.0 1.1.0 1.1.0.0 ON 2026-12-20 1797724800 Sun, 20 Dec 2026 00:00:00 +0000"
check 1.2.0 "## [Unreleased]
## [1.1.0] - 2026-12-20" \
    "1.2.0-dev 1.2.0~dev 1.2.0.0 OFF 2026-12-20 1797724800 Sun, 20 Dec 2026"
check 2.0.0 "## [2.0.0] - 2024-02-29" "2.0.0 2.0.0 2.0.0.0 ON 2024-02-29 1709164800 Thu, 29 Feb 2024"
check 1.0.0 "## [1.0.0] - 2000-03-01" "1.0.0 1.0.0 1.0.0.0 ON 2000-03-01 951868800 Wed, 01 Mar 2000"
# Changes since the release that project() still names: the build would pose as that release.
check 1.1.0 "## [Unreleased]
## [1.1.0] - 2026-12-20" "CHANGELOG.md has changes since 1.1.0: give project() the next version"
check 1.1.0 "## [1.0.0] - 2026-11-01" "newest section is neither [Unreleased] nor 1.1.0's"
check 1.0.0 "## [Unreleased]" "CHANGELOG.md has no dated section"
