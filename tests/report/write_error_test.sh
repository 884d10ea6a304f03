#!/usr/bin/env bash
# A report that cannot be written is a failure: exit 1 and one line on standard error.
# shellcheck source=tests/report/lib.sh
source "$(dirname "$0")/lib.sh"
csidl=$1
for target in full closed; do
    status=0
    case $target in
    full)
        timeout "$RUN_LIMIT" env -i "HOME=$ROOT/home" "$csidl" >/dev/full 2>"$WORK/err" || status=$?
        error="No space left on device"
        ;;
    closed)
        timeout "$RUN_LIMIT" env -i "HOME=$ROOT/home" "$csidl" >&- 2>"$WORK/err" || status=$?
        error="Bad file descriptor"
        ;;
    esac
    [[ $status -eq 1 ]] || fail "$target: exit status $status"
    [[ $(cat "$WORK/err") == "csidl: cannot write the report: $error" ]] ||
        fail "$target: standard error: $(cat "$WORK/err")"
done
