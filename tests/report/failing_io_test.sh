#!/usr/bin/env bash
# csidl when its reads, writes and opens behave as a real system's may (tests/shim/failing_io.cpp).
# Usage: failing_io_test.sh CSIDL SHIM CASE
# shellcheck source=tests/report/lib.sh
source "$(dirname "$0")/lib.sh"
csidl=$1
shim=$2
config=$ROOT/home/.config
mkdir -p "$config"
environment=("HOME=$ROOT/home" "LD_PRELOAD=$shim" "CSIDL_FAIL=$3" "CSIDL_FILE=$WORK/file")
# shellcheck disable=SC2016 # $HOME is the file's own text
printf '%s\n' 'XDG_DOCUMENTS_DIR="$HOME/Docs"' 'XDG_MUSIC_DIR="$HOME/Music"' >"$config/user-dirs.dirs"

# expect LINE...: the run's report is sound and holds each LINE.
expect() {
    check_report
    for line in "$@"; do
        grep -qxF "$line" "$WORK/out" || fail "missing: $line; got: $(grep -F "${line%%: *}:" "$WORK/out")"
    done
}

# A file of 64 KiB whose last line, without a newline, names DOCUMENTS.
file_of_64_kib() {
    local last='XDG_DOCUMENTS_DIR="/srv/cut"'
    { printf '#%*s\n' $((65536 - ${#last} - 2)) ''; printf '%s' "$last"; } >"$config/user-dirs.dirs"
    [[ $(stat -c %s "$config/user-dirs.dirs") -eq 65536 ]] || fail "the file is not 64 KiB"
}

case $3 in
first_write | two_errors)
    # A failed write is a failure, and the first error is the one reported, though later writes
    # work or fail otherwise.
    run_csidl "$csidl" "${environment[@]}"
    [[ $STATUS -eq 1 ]] || fail "exit status $STATUS"
    expected="csidl: cannot write the report: No space left on device"
    [[ $(cat "$WORK/err") == "$expected" ]] || fail "standard error: $(cat "$WORK/err")"
    ;;
later_read)
    # A file whose read fails part way counts as absent: its first line is not used.
    run_csidl "$csidl" "${environment[@]}"
    expect "CSIDL_PERSONAL: $ROOT/home" "CSIDL_MYMUSIC: $ROOT/home"
    ;;
one_byte_reads | interrupted_read)
    # Short reads and interrupted ones are read on, to the whole file.
    run_csidl "$csidl" "${environment[@]}"
    expect "CSIDL_PERSONAL: $ROOT/home/Docs" "CSIDL_MYMUSIC: $ROOT/home/Music"
    ;;
file_grows)
    # The file was 64 KiB when it was asked about and grows while it is read: its last line is
    # cut, though it ends where the file's size said the file would.
    file_of_64_kib
    ln -s "$config/user-dirs.dirs" "$WORK/file"
    run_csidl "$csidl" "${environment[@]}"
    expect "CSIDL_PERSONAL: $ROOT/home"
    ;;
replaced)
    # Another file put in its place between the look at it and the open is not read.
    # shellcheck disable=SC2016
    echo 'XDG_DOCUMENTS_DIR="/srv/swapped"' >"$WORK/file"
    run_csidl "$csidl" "${environment[@]}"
    expect "CSIDL_PERSONAL: $ROOT/home"
    [[ ! -e $WORK/file ]] || fail "the file was not put in place"
    ;;
log_opens)
    # Only a regular file is opened: never a FIFO, a device, a directory or a dangling link.
    for kind in regular fifo device directory dangling_link; do
        rm -rf "$config/user-dirs.dirs" "$WORK/file"
        case $kind in
        regular) echo '# nothing' >"$config/user-dirs.dirs" ;;
        fifo) mkfifo "$config/user-dirs.dirs" ;;
        device) ln -s /dev/zero "$config/user-dirs.dirs" ;;
        directory) mkdir "$config/user-dirs.dirs" ;;
        dangling_link) ln -s missing "$config/user-dirs.dirs" ;;
        esac
        run_csidl "$csidl" "${environment[@]}"
        check_report
        opened=no
        grep -qxF "$config/user-dirs.dirs" "$WORK/file" 2>/dev/null && opened=yes
        if [[ $kind == regular ]]; then
            [[ $opened == yes ]] || fail "the regular file was not opened (or not logged)"
        else
            [[ $opened == no ]] || fail "a $kind was opened"
        fi
    done
    ;;
*) fail "unknown case $3" ;;
esac
