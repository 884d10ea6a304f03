#!/usr/bin/env bash
# A report that cannot be written is a failure that names the system's own error: exit 1 and one
# line on standard error, for a full disk (ERROR_DISK_FULL, 112), a write cut short by a limit
# on the file's size (which WriteFile reports as a success: a full disk too, not the error that
# an earlier lookup of a missing folder left) and a closed standard output (ERROR_INVALID_HANDLE,
# 6), in the words of the Windows it runs on (printed by ERROR_TEXT).
# Usage: write_error_test.sh EXE ERROR_TEXT
# shellcheck source=tests/common.sh
source "$(dirname "$0")/../common.sh"
exe=$1
error_text=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Wine's helpers, which the first program of a prefix starts, keep its standard error: a file,
# not the test's own, which would keep the test from ending.
mapfile -t words < <(wine "$error_text" 112 6 </dev/null 2>"$work/wine.err" | tr -d '\r')
((${#words[@]} == 2)) || fail "no words for the errors: ${words[*]}"

for target in full short closed; do
    status=0
    case $target in
    full) wine "$exe" </dev/null >/dev/full 2>"$work/err" || status=$? ; expected=${words[0]} ;;
    short)
        # 2 KiB may be written, less than the report: a write that is cut short.
        (ulimit -f 2 && trap '' XFSZ && exec wine "$exe" </dev/null >"$work/out" 2>"$work/err") ||
            status=$?
        expected=${words[0]}
        ;;
    closed) wine "$exe" </dev/null >&- 2>"$work/err" || status=$? ; expected=${words[1]} ;;
    esac
    [[ $status -eq 1 ]] || fail "$target: exit status $status"
    [[ $(tr -d '\r' <"$work/err") == "csidl: cannot write the report: $expected" ]] ||
        fail "$target: standard error: $(cat "$work/err")"
done
