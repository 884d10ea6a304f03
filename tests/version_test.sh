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
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  message("epoch \$ENV{SOURCE_DATE_EPOCH}")
else()
  message("epoch unset")
endif()
CMAKE

# check VERSION SECTIONS EXPECTED [DEFINITION...]: SECTIONS, one line a line, make the changelog;
# what the module prints, or its error, holds EXPECTED.
check() {
    mkdir -p "$work/tree"
    if [[ $2 == $'\xef\xbb\xbf'* ]]; then
        printf '%s\n' "$2" >"$work/tree/CHANGELOG.md"  # the mark starts the file
    else
        printf '# Changelog\n\n%s\n' "$2" >"$work/tree/CHANGELOG.md"
    fi
    local major minor patch output
    IFS=. read -r major minor patch <<<"$1"
    output=$("$cmake" -DPROJECT_SOURCE_DIR="$work/tree" -DPROJECT_VERSION="$1" \
        -DPROJECT_VERSION_MAJOR="$major" -DPROJECT_VERSION_MINOR="$minor" \
        -DPROJECT_VERSION_PATCH="$patch" "${@:4}" -P "$work/print.cmake" 2>&1 | grep -v '^-- ' |
        tr -s ' \n' ' ' || true)
    [[ $output == *"$3"* ]] || fail "version $1 with sections [$2]: got '$output', not '$3'"
}

check 1.1.0 "## [1.1.0] - 2026-12-20
## [1.0.0] - 2026-11-01" \
    "1.1.0 1.1.0 1.1.0.0 ON 2026-12-20 1797724800 Sun, 20 Dec 2026 00:00:00 +0000"
check 2.0.0 "## [2.0.0] - 2024-02-29" "2.0.0 2.0.0 2.0.0.0 ON 2024-02-29 1709164800 Thu, 29 Feb 2024"
check 1.0.0 "## [1.0.0] - 2000-03-01" "1.0.0 1.0.0 1.0.0.0 ON 2000-03-01 951868800 Wed, 01 Mar 2000"
check 1.0.0 "## [1.0.0] - 2000-02-29" "1.0.0 1.0.0 1.0.0.0 ON 2000-02-29"
# Between releases, sources without their git history say so.
check 1.2.0 "## [Unreleased]
- a change
## [1.1.0] - 2026-12-20" \
    "1.2.0-dev.nogit 1.2.0~dev.nogit 1.2.0.0 OFF 2026-12-20 1797724800 Sun, 20 Dec 2026"
# An empty [Unreleased] kept above the release, as Keep a Changelog keeps one, is the release.
check 1.1.0 "## [Unreleased]

## [1.1.0] - 2026-12-20" "1.1.0 1.1.0 1.1.0.0 ON 2026-12-20"
# A heading in fenced code is no section.
check 1.1.0 '## [1.1.0] - 2026-12-20
```
## [2.0.0] - 2027-01-01
```' "1.1.0 1.1.0 1.1.0.0 ON"
check 1.2.0 '## [Unreleased]
```
## [1.1.0] - 2026-12-20
```
## [1.0.0] - 2026-11-01' "1.2.0-dev.nogit 1.2.0~dev.nogit 1.2.0.0 OFF 2026-11-01"
# A version's numbers have no leading zeros; a byte order mark and blanks after a heading are
# nothing.
check 1.1.0 "## [1.01.0] - 2026-12-20" "CHANGELOG.md has no section"
check 1.1.0 $'\xef\xbb\xbf'"## [1.1.0] - 2026-12-20 "$'\r' "1.1.0 1.1.0 1.1.0.0 ON 2026-12-20"
# Uncommitted changes: the version cannot pass for the release, and sorts before it.
check 1.1.0 "## [1.1.0] - 2026-12-20" "1.1.0-dirty 1.1.0~dirty 1.1.0.0 ON" -DCSIDL_DIRTY=ON
# Changes since the release that project() still names: the build would pose as that release.
check 1.1.0 "## [Unreleased]
- a change
## [1.1.0] - 2026-12-20" "CHANGELOG.md has changes since 1.1.0: give project() the next version"
check 1.1.0 "## [1.0.0] - 2026-11-01" "newest section is neither [Unreleased] nor 1.1.0's"
check 1.0.0 "## [Unreleased]" "CHANGELOG.md has no dated section"
# Dates that are no days of the calendar.
for date in 2026-02-29 2026-02-31 2026-13-01 2026-00-10 2026-04-31 2026-01-00 2100-02-29 1969-12-31; do
    check 1.0.0 "## [1.0.0] - $date" "CHANGELOG.md dates 1.0.0 $date, which is no date"
done

# The date is written through SOURCE_DATE_EPOCH, which is left as it was found, set or not.
printf '# Changelog\n\n## [1.0.0] - 2026-11-01\n' >"$work/tree/CHANGELOG.md"
for outer in "-u SOURCE_DATE_EPOCH:epoch unset" "SOURCE_DATE_EPOCH=42:epoch 42"; do
    # shellcheck disable=SC2086 # env's own words
    output=$(env ${outer%%:*} "$cmake" -DPROJECT_SOURCE_DIR="$work/tree" -DPROJECT_VERSION=1.0.0 \
        -P "$work/print.cmake" 2>&1 | tr -s ' \n' ' ')
    [[ $output == *"${outer#*:}"* ]] || fail "env ${outer%%:*}: got '$output'"
done

# With the history (where git is installed): development builds count the commits since the commit that dated the last
# release, so that they sort in the order they were made.
command -v git >/dev/null || exit 0
tree=$work/tree
git_in() { git -C "$tree" -c user.name=t -c user.email=t@example.org "$@" >/dev/null; }
git_in init -q
printf '# Changelog\n\n## [1.0.0] - 2026-11-01\n' >"$tree/CHANGELOG.md"
git_in add CHANGELOG.md && git_in commit -qm release
# A change whose notes quote a release's heading is not that release.
# shellcheck disable=SC2016 # the backquotes are the notes' own
for n in 1 2; do
    printf '# Changelog\n\n## [Unreleased]\n- change %s, quoting `## [1.0.0] - 2026-11-01`\n## [1.0.0] - 2026-11-01\n' \
        "$n" >"$tree/CHANGELOG.md"
    git_in commit -qam "change $n"
    output=$("$cmake" -DPROJECT_SOURCE_DIR="$tree" -DPROJECT_VERSION=1.1.0 \
        -DPROJECT_VERSION_MAJOR=1 -DPROJECT_VERSION_MINOR=1 -DPROJECT_VERSION_PATCH=0 \
        -P "$work/print.cmake" 2>&1 | grep -v '^-- ' | tr -s ' \n' ' ')
    [[ $output == "1.1.0-dev.$n 1.1.0~dev.$n 1.1.0.$n OFF 2026-11-01"* ]] ||
        fail "after $n commits: got '$output'"
done
if command -v dpkg >/dev/null; then
    for pair in "1.1.0~dev.2 1.1.0~dev.1" "1.1.0 1.1.0~dev.2" "1.1.0 1.1.0~dirty"; do
        # shellcheck disable=SC2086 # the pair is two words
        dpkg --compare-versions ${pair/ / gt } || fail "$pair: not in order"
    done
fi
