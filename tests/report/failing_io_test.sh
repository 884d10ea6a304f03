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
    # A failed write is a failure, and its error is the one reported, though later writes would
    # work or fail otherwise.
    run_csidl "$csidl" "${environment[@]}"
    [[ $STATUS -eq 1 ]] || fail "exit status $STATUS"
    expected="csidl: cannot write the report: No space left on device"
    [[ $(cat "$WORK/err") == "$expected" ]] || fail "standard error: $(cat "$WORK/err")"
    ;;
first_error_kept)
    # The first write fails with one error, and standard output is closed, so that a write would
    # fail with another: the first is the one named, whatever its number (EPERM is 1).
    for error in "28 No space left on device" "1 Operation not permitted"; do
        STATUS=0
        timeout "$RUN_LIMIT" env -i "${environment[@]/#CSIDL_FAIL=*/CSIDL_FAIL=first_write}" \
            "CSIDL_ERRNO=${error%% *}" "$csidl" </dev/null >&- 2>"$WORK/err" || STATUS=$?
        [[ $STATUS -eq 1 ]] || fail "errno ${error%% *}: exit status $STATUS"
        [[ $(cat "$WORK/err") == "csidl: cannot write the report: ${error#* }" ]] ||
            fail "errno ${error%% *}: standard error: $(cat "$WORK/err")"
    done
    ;;
later_read | few_descriptors)
    # A file that is there but cannot be read, whether its read fails part way or no descriptor
    # is left to open it: its folders are unknown, so every user directory's row is empty, never
    # the default nor its first line's folder.
    run_csidl "$csidl" "${environment[@]}"
    expect "CSIDL_PERSONAL: " "CSIDL_MYMUSIC: " "CSIDL_DESKTOP: " "CSIDL_PROFILE: $ROOT/home"
    ;;
one_byte_reads | interrupted_read)
    # Short reads and interrupted ones are read on, to the whole file.
    run_csidl "$csidl" "${environment[@]}"
    expect "CSIDL_PERSONAL: $ROOT/home/Docs" "CSIDL_MYMUSIC: $ROOT/home/Music"
    ;;
short_writes)
    # Writes that take part of what they are given, or are interrupted: the rest is written.
    run_csidl "$csidl" "${environment[@]}"
    expect "CSIDL_PERSONAL: $ROOT/home/Docs" "CSIDL_COMPUTERSNEARME: "
    ;;
first_write_keeps_errno)
    # A write that fails and leaves errno as it was names no error of another's: an input or
    # output error, not "Operation not permitted" or "Success".
    run_csidl "$csidl" "${environment[@]/#CSIDL_FAIL=*/CSIDL_FAIL=first_write}" CSIDL_ERRNO=kept
    [[ $STATUS -eq 1 ]] || fail "exit status $STATUS"
    expected="csidl: cannot write the report: Input/output error"
    [[ $(cat "$WORK/err") == "$expected" ]] || fail "standard error: $(cat "$WORK/err"), not $expected"
    ;;
file_grows | file_shrinks)
    # Another writer appends a line to the file, or cuts it short in its second line (as an
    # editor that rewrites a file in place truncates it first), as it is first read: what was
    # read belongs to no one version of the file, and its folders are unknown. Every user
    # directory's row is empty, never a line of either version nor the default.
    [[ $3 == file_shrinks ]] || file_of_64_kib
    ln -s "$config/user-dirs.dirs" "$WORK/file"
    run_csidl "$csidl" "${environment[@]}"
    expect "CSIDL_PERSONAL: " "CSIDL_MYMUSIC: " "CSIDL_DESKTOP: " "CSIDL_PROFILE: $ROOT/home"
    ;;
replaced)
    # The file replaced by a rename between the look at it and the open, as at every login:
    # the new file is read, through /proc and, where there is none, by looking again.
    for also in "" ",no_proc"; do
        echo 'XDG_DOCUMENTS_DIR="/srv/swapped"' >"$WORK/file"
        run_csidl "$csidl" "${environment[@]/%=replaced/=replaced$also}"
        expect "CSIDL_PERSONAL: /srv/swapped" "CSIDL_MYMUSIC: $ROOT/home"
        [[ ! -e $WORK/file ]] || fail "the file was not put in place"
    done
    ;;
replaced_4_times)
    # Without /proc, a file replaced at each of the first 4 opens, after each look at it, is
    # looked at 4 times and no more: its folders are unknown.
    run_csidl "$csidl" "${environment[@]/%=replaced_4_times/=replaced_4_times,no_proc}"
    expect "CSIDL_PERSONAL: " "CSIDL_DESKTOP: " "CSIDL_PROFILE: $ROOT/home"
    ;;
keeps_replaced)
    # A file replaced at every open: through /proc the file opened is read; looked at by name it
    # is never the one looked at, a few times over, and its folders are unknown.
    run_csidl "$csidl" "${environment[@]}"
    expect "CSIDL_PERSONAL: $ROOT/home" "CSIDL_DESKTOP: $ROOT/home/Desktop"
    run_csidl "$csidl" "${environment[@]/%=keeps_replaced/=keeps_replaced,no_proc}"
    expect "CSIDL_PERSONAL: " "CSIDL_DESKTOP: " "CSIDL_PROFILE: $ROOT/home"
    ;;
log_opens)
    # Only a regular file with something in it is opened: never a FIFO, a device, a directory,
    # a dangling link or a pseudo-file of /proc, whether through /proc or by name.
    for also in "" ",no_proc"; do
        for kind in regular fifo device directory dangling_link proc_file; do
            rm -rf "$config/user-dirs.dirs" "$WORK/file"
            case $kind in
            regular) echo '# nothing' >"$config/user-dirs.dirs" ;;
            fifo) mkfifo "$config/user-dirs.dirs" ;;
            device) ln -s /dev/zero "$config/user-dirs.dirs" ;;
            directory) mkdir "$config/user-dirs.dirs" ;;
            dangling_link) ln -s missing "$config/user-dirs.dirs" ;;
            proc_file) ln -s /proc/version "$config/user-dirs.dirs" ;;
            esac
            run_csidl "$csidl" "${environment[@]/%=log_opens/=log_opens$also}"
            check_report
            opened=no
            if [[ $kind != dangling_link ]]; then
                grep -qxF "$(stat -L -c %d:%i "$config/user-dirs.dirs")" "$WORK/file" 2>/dev/null &&
                    opened=yes
            fi
            if [[ $kind == regular ]]; then
                [[ $opened == yes ]] || fail "$kind$also: not opened (or not logged)"
            else
                [[ $opened == no ]] || fail "a $kind was opened$also"
            fi
        done
    done
    ;;
fstat_fails)
    # A look at the opened file that fails (every fstat after the first): the file is there, but
    # a descriptor that was not looked at is never read from. Its folders are unknown.
    run_csidl "$csidl" "${environment[@]}"
    expect "CSIDL_PERSONAL: " "CSIDL_MYMUSIC: " "CSIDL_DESKTOP: " "CSIDL_PROFILE: $ROOT/home"
    ;;
deleted)
    # Without /proc, the file removed between the look at it and the open: there is no file
    # then, and the rows are the defaults, as for a file that never was.
    run_csidl "$csidl" "${environment[@]/%=deleted/=deleted,no_proc}"
    expect "CSIDL_PERSONAL: $ROOT/home" "CSIDL_MYMUSIC: $ROOT/home" "CSIDL_DESKTOP: $ROOT/home/Desktop"
    ;;
grows_after_end)
    # Another writer appends 70,000 bytes right after the read that found the file's end: what
    # was read is the whole file as it was when looked at, and its folders are read.
    ln -s "$config/user-dirs.dirs" "$WORK/file"
    run_csidl "$csidl" "${environment[@]}"
    expect "CSIDL_PERSONAL: $ROOT/home/Docs" "CSIDL_MYMUSIC: $ROOT/home/Music"
    (($(stat -c %s "$config/user-dirs.dirs") > 70000)) || fail "the file did not grow"
    ;;
full_pipe | poll_fails)
    # Standard output full at the first write: csidl waits for it and writes the whole report;
    # where that wait fails, the failure is named, and the exit status is 1.
    run_csidl "$csidl" "${environment[@]/%=poll_fails/=full_pipe,poll_fails}"
    if [[ $3 == full_pipe ]]; then
        expect "CSIDL_PERSONAL: $ROOT/home/Docs" "CSIDL_COMPUTERSNEARME: "
    else
        [[ $STATUS -eq 1 ]] || fail "exit status $STATUS, not 1"
        expected="csidl: cannot write the report: Cannot allocate memory"
        [[ $(cat "$WORK/err") == "$expected" ]] || fail "standard error: $(cat "$WORK/err"), not $expected"
    fi
    ;;
*) fail "unknown case $3" ;;
esac
