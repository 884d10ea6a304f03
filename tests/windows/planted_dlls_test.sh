#!/usr/bin/env bash
# No DLL comes from csidl.exe's folder or from the current directory: a DLL planted there under
# the name of each DLL that the program loads (as Wine's loader reports them, SHELL32 and
# SHCORE among them) is never loaded, and the report is the same as without them.
# Usage: planted_dlls_test.sh EXE PLANTED_DLL
# shellcheck source=tests/common.sh
source "$(dirname "$0")/../common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/app" "$work/current"
cp "$1" "$work/app/csidl.exe"
# loaded: the DLLs that a run loads, one "NAME: native|builtin" line each, from Wine's report.
loaded() {
    (cd "$work/current" && WINEDEBUG=+loaddll wine "$work/app/csidl.exe" </dev/null 2>"$work/loaddll" >"$work/$1")
    sed -n 's/.*Loaded L"\([^"]*\)" at [0-9A-Fa-f]*: \([a-z]*\).*/\1: \2/p' "$work/loaddll" | sort -u
}
mapfile -t names < <(loaded before | sed -n 's/.*\\\([^\\]*\.dll\): .*/\1/Ip' | tr '[:upper:]' '[:lower:]' | sort -u)
for name in shell32.dll shcore.dll; do
    printf '%s\n' "${names[@]}" | grep -qx "$name" || fail "the program loads no $name: ${names[*]}"
done
for name in "${names[@]}"; do
    cp "$2" "$work/app/$name"
    cp "$2" "$work/current/$name"
done
after=$(loaded after)
taken=$(grep -i -e "$(winepath -w "$work/app" 2>/dev/null | sed 's/\\/\\\\/g')" \
    -e "$(winepath -w "$work/current" 2>/dev/null | sed 's/\\/\\\\/g')" <<<"$after" | grep -v 'csidl.exe: native' | grep ': native$' || true)
[[ -z $taken ]] || fail "planted DLLs were loaded: $taken"
markers=$(cd "$work" && find app current -name '*.loaded')
[[ -z $markers ]] || fail "planted DLLs ran: $markers"
cmp "$work/before" "$work/after" || fail "the report differs with the planted DLLs beside it"
[[ $(grep -c '^CSIDL_' "$work/after") -eq 57 ]] || fail "the report has $(grep -c '^CSIDL_' "$work/after") rows"
echo "Planted and left alone: ${names[*]}"
