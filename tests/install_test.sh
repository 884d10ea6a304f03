#!/usr/bin/env bash
# `cmake --install` and the package hold exactly the expected files, the program stripped, in
# one folder named as the package is; a native install also runs.
# Usage: install_test.sh BUILD_DIR TOOL GENERATOR PROGRAM [FILE...] [-- INSTALL_ONLY...], paths
# below the prefix, where INSTALL_ONLY are installed but not in the package (Debian's own papers,
# which a .tar.gz does not carry); TOOL reads the program's symbols: readelf for an ELF program,
# the toolchain's objdump for a PE one.
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
build_dir=$1
tool=$2
generator=$3
program=$4
packaged=("$program")
installed=()
shift 4
while (($#)) && [[ $1 != -- ]]; do packaged+=("$1"); shift; done
(($#)) && shift
installed=("${packaged[@]}" "$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# stripped FILE: an ELF file without a symbol table section (GNU and LLVM readelf list the
# sections alike), or a PE file in which the toolchain's objdump finds no symbols.
stripped() {
    if [[ $1 == *.exe ]]; then
        "$tool" -t "$1" | grep -qx 'no symbols'
    else
        local sections
        sections=$("$tool" -S -W "$1")
        [[ ! $sections =~ [[:space:]]SYMTAB[[:space:]] ]]
    fi
}

# check_tree DIR WHAT FILE...: DIR holds exactly the FILEs, and the program has no symbols.
check_tree() {
    diff <(printf '%s\n' "${@:3}" | sort) <(cd "$1" && find . -type f | sed 's|^\./||' | sort) >&2 ||
        fail "$2: the files differ"
    stripped "$1/$program" || fail "$2: $program is not stripped"
}

cmake --install "$build_dir" --prefix "$work/prefix" --strip >/dev/null
check_tree "$work/prefix" "install" "${installed[@]}"

(cd "$build_dir" && cpack -G "$generator" -B "$work/package" >/dev/null)
package=$(find "$work/package" -maxdepth 1 -type f -name 'csidl*')
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$package")
# One folder, named as the package is: csidl-VERSION-SYSTEM.
folder=$(basename "$package")
folder=${folder%.zip}
folder=${folder%.tar.gz}
top=$(cd "$work/unpacked" && find . -mindepth 1 -maxdepth 1 -printf '%f %y\n')
[[ $top == "$folder d" ]] || fail "$generator package: holds $top, not the one folder $folder"
check_tree "$work/unpacked/$folder" "$generator package" "${packaged[@]}"

if [[ $program != *.exe ]]; then
    lines=$(env -i HOME=/nonexistent "$work/prefix/$program" | wc -l)
    [[ $lines -eq 57 ]] || fail "the installed program printed $lines lines"
fi
