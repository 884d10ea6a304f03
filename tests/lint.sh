#!/usr/bin/env bash
# Lint over the project's own files. Usage: lint.sh TOOL SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$2
build_dir=$3
cd "$source_dir"

files() { find . \( -path ./build -o -path ./.git \) -prune -o -type f \( "$@" \) -print | sort; }

case $1 in
clang-format)
    mapfile -t sources < <(files -name '*.cpp' -o -name '*.h')
    clang-format --dry-run --Werror "${sources[@]}"
    ;;
clang-tidy)
    # The program and its POSIX lookup; the tests are held to the compiler's warnings. GCC's
    # link-time optimisation flags in the build's commands mean nothing to clang.
    clang-tidy --quiet -p "$build_dir" --extra-arg=-Wno-ignored-optimization-argument \
        csidl.cpp posix/*.cpp
    ;;
shellcheck)
    mapfile -t scripts < <(files -name '*.sh')
    shellcheck -x .ci/run "${scripts[@]}"
    ;;
*) echo "usage: $0 clang-format|clang-tidy|shellcheck SOURCE_DIR BUILD_DIR" >&2; exit 2 ;;
esac
