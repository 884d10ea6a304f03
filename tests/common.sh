# Shared by every shell test: sourced, not run.
# shellcheck shell=bash
set -euo pipefail
export LC_ALL=C  # lengths and comparisons in bytes

TESTS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly TESTS_DIR

fail() {
    printf 'FAIL: %s\n' "$*" >&2
    exit 1
}

# The report's names, in table order.
table_names() {
    sed 's/: .*//' "$TESTS_DIR/report/cases/bare_account/expected"
}

# The project's own files whose names match a GLOB (all files without one), sorted, relative to
# the current directory, the top of the tree: those that git tracks, or, in a tree without git
# (unpacked sources), every file outside the build trees in it.
project_files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -- "$@"
    else
        # A build tree is a directory with a CMakeCache.txt: generated files are not ours.
        local -a names=(-name '*')
        if (($#)); then
            names=()
            for glob in "$@"; do names+=(-o -name "${glob##*/}"); done
            names=("${names[@]:1}")
        fi
        find . \( -name .git -o -exec test -e '{}/CMakeCache.txt' \; \) -prune -o -type f \
            \( "${names[@]}" \) -print | sed 's|^\./||'
    fi | sort
}
