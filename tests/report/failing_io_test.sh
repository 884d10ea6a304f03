#!/usr/bin/env bash
# csidl when one of its reads or writes fails (tests/shim/failing_io.cpp).
# Usage: failing_io_test.sh CSIDL SHIM CASE
# shellcheck source=tests/report/lib.sh
source "$(dirname "$0")/lib.sh"
csidl=$1
shim=$2
mkdir -p "$ROOT/home/.config"
environment=("HOME=$ROOT/home" "LD_PRELOAD=$shim" "CSIDL_FAIL=$3")

case $3 in
first_printf)
    # A failed write is a failure, and its error is the one reported, though later writes work.
    run_csidl "$csidl" "${environment[@]}"
    [[ $STATUS -eq 1 ]] || fail "exit status $STATUS"
    expected="csidl: cannot write the report: No space left on device"
    [[ $(cat "$WORK/err") == "$expected" ]] || fail "standard error: $(cat "$WORK/err")"
    ;;
later_read)
    # A file whose read fails part way counts as absent: its first line is not used.
    # shellcheck disable=SC2016 # $HOME is the file's own text
    printf '%s\n' 'XDG_DOCUMENTS_DIR="$HOME/Partial"' 'XDG_MUSIC_DIR="$HOME/Music"' \
        >"$ROOT/home/.config/user-dirs.dirs"
    run_csidl "$csidl" "${environment[@]}"
    check_report
    grep -qxF "CSIDL_PERSONAL: $ROOT/home" "$WORK/out" || fail "the partial read was used"
    ;;
*) fail "unknown case $3" ;;
esac
