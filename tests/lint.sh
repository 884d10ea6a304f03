#!/usr/bin/env bash
# Lint over the project's own files, from any build directory: the files that git tracks, or,
# in a tree without git (an unpacked release), every file outside the build trees in it.
# Usage: lint.sh TOOL SOURCE_DIR BUILD_DIR, BUILD_DIR holding the build's compile_commands.json
set -euo pipefail
source_dir=$2
build_dir=$3
cd "$source_dir"

# files GLOB...: the project's files whose names match a GLOB, sorted.
files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -- "$@"
    else
        # A build tree is a directory with a CMakeCache.txt: generated files are not ours.
        local -a names=()
        for glob in "$@"; do names+=(-o -name "${glob##*/}"); done
        find . \( -name .git -o -exec test -e '{}/CMakeCache.txt' \; \) -prune -o -type f \
            \( "${names[@]:1}" \) -print | sed 's|^\./||'
    fi | sort
}

case $1 in
clang-format)
    mapfile -t sources < <(files '*.cpp' '*.h')
    clang-format --dry-run --Werror "${sources[@]}"
    ;;
clang-tidy)
    # The program and its POSIX lookup; the tests are held to the compiler's warnings. GCC's
    # link-time optimisation flags in the build's commands mean nothing to clang.
    [[ -f $build_dir/compile_commands.json ]] || { echo "no compile_commands.json in $build_dir" >&2; exit 1; }
    clang-tidy --quiet -p "$build_dir" --extra-arg=-Wno-ignored-optimization-argument \
        csidl.cpp posix/*.cpp
    ;;
shellcheck)
    mapfile -t scripts < <(files '*.sh')
    shellcheck -x .ci/run "${scripts[@]}"
    ;;
*) echo "usage: $0 clang-format|clang-tidy|shellcheck SOURCE_DIR BUILD_DIR" >&2; exit 2 ;;
esac
