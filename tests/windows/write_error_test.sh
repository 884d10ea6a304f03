#!/usr/bin/env bash
# A report that cannot be written is a failure that names the system's own error: exit 1 and one
# line on standard error, for a full disk (ERROR_DISK_FULL, 112) and a closed standard output
# (ERROR_INVALID_HANDLE, 6), in the words of the Windows it runs on (printed by ERROR_TEXT).
# Usage: write_error_test.sh EXE ERROR_TEXT
# shellcheck source=tests/common.sh
source "$(dirname "$0")/../common.sh"
exe=$1
error_text=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mapfile -t words < <(wine "$error_text" 112 6 </dev/null | tr -d '\r')
((${#words[@]} == 2)) || fail "no words for the errors: ${words[*]}"

for target in full closed; do
    status=0
    case $target in
    full) wine "$exe" </dev/null >/dev/full 2>"$work/err" || status=$? ; expected=${words[0]} ;;
    closed) wine "$exe" </dev/null >&- 2>"$work/err" || status=$? ; expected=${words[1]} ;;
    esac
    [[ $status -eq 1 ]] || fail "$target: exit status $status"
    [[ $(tr -d '\r' <"$work/err") == "csidl: cannot write the report: $expected" ]] ||
        fail "$target: standard error: $(cat "$work/err")"
done
