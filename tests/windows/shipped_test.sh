#!/usr/bin/env bash
# The zip holds the very program that the build made, byte for byte, which the other Windows
# tests then run from where it was unpacked; and its papers are text files for Windows, with
# CRLF line ends. Usage: shipped_test.sh BUILD_DIR BUILT_EXE SHIPPED_DIR
# shellcheck source=tests/common.sh
source "$(dirname "$0")/../common.sh"
build_dir=$1
built=$2
shipped=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build_dir" && cpack -G ZIP -B "$work/package" >/dev/null)
zip=$(find "$work/package" -maxdepth 1 -name '*.zip')
[[ -n $zip ]] || fail "cpack made no zip"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
folder=$work/unpacked/$(basename "$zip" .zip)
cmp "$built" "$folder/csidl.exe" || fail "the zip's csidl.exe is not the one the build made"
for paper in README.txt LICENSE.txt; do
    lines=$(wc -l <"$folder/$paper")
    crlf=$(grep -c $'\r$' "$folder/$paper" || true)
    ((lines > 0 && crlf == lines)) || fail "$paper: $crlf of $lines lines end in CR LF"
done
rm -rf "$shipped"
mkdir -p "$shipped"
cp "$folder/csidl.exe" "$shipped/csidl.exe"
echo "shipped: $(sha256sum "$shipped/csidl.exe")"
