#!/usr/bin/env bash
# Lint over the project's own files, from any build directory: the files that git tracks, or,
# in a tree without git (an unpacked release), every file outside the build trees in it.
# Usage: lint.sh TOOL SOURCE_DIR BUILD_DIR, BUILD_DIR holding the build's compile_commands.json
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
source_dir=$2
build_dir=$3
cd "$source_dir"

case $1 in
clang-format)
    mapfile -t sources < <(project_files '*.cpp' '*.h')
    clang-format --dry-run --Werror "${sources[@]}"
    ;;
clang-tidy)
    # The program and its POSIX lookup; the tests are held to the compiler's warnings. GCC's
    # link-time optimisation flags and its own warnings (the frame bound) in the build's commands
    # mean nothing to clang.
    [[ -f $build_dir/compile_commands.json ]] || { echo "no compile_commands.json in $build_dir" >&2; exit 1; }
    clang-tidy --quiet -p "$build_dir" --extra-arg=-Wno-ignored-optimization-argument \
        --extra-arg=-Wno-unknown-warning-option \
        csidl.cpp freedesktop/*.cpp posix/*.cpp
    ;;
shellcheck)
    mapfile -t scripts < <(project_files '*.sh')
    shellcheck -x .ci/run "${scripts[@]}"
    ;;
*) echo "usage: $0 clang-format|clang-tidy|shellcheck SOURCE_DIR BUILD_DIR" >&2; exit 2 ;;
esac
