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

# git_sources DIR: a git repository in DIR that holds the sources as committed: a clone of this
# one, or, for sources without their history (unpacked from an archive, as in a fresh Debian
# system), a repository made of them with one commit.
git_sources() {
    local top
    top=$(cd "$TESTS_DIR/.." && pwd -P)
    if [[ $(git -C "$top" rev-parse --show-toplevel 2>/dev/null) == "$top" ]]; then
        git clone -q "$top" "$1"
        return
    fi
    mkdir -p "$1"
    (cd "$top" && project_files '*' | tar -c -T - | tar -x -C "$1")
    git -C "$1" init -q
    git -C "$1" add -A
    git -C "$1" -c user.name=csidl -c user.email=csidl@example.org commit -qm "the sources"
}
