#!/usr/bin/env bash
# A report that cannot be written is a failure that names the system's own error: exit 1 and one
# line on standard error, these very bytes and one CR LF, nothing taken off before they are
# compared: for a full disk (ERROR_DISK_FULL, 112), a write cut short by a limit on the file's
# size (which WriteFile reports as a success: a full disk too, not the error that an earlier
# lookup of a missing folder left) and a closed standard output (ERROR_INVALID_HANDLE, 6); and
# the same for a report larger than the program's 8 KiB output buffer (34 folders of 250
# characters, set in the prefix's registry), which fails in a later write. An error that the
# system has no words for (536870913, a code of an application's own) is "unknown error", in a
# file as on a console (print_system_error, as ERROR_TEXT --print calls it).
# Usage: write_error_test.sh EXE ERROR_TEXT
# shellcheck source=tests/windows/lib.sh
source "$(dirname "$0")/lib.sh"
exe=$1
error_text=$2
declare -A said=([full]="Disk full" [short]="Disk full" [closed]="Invalid handle")

# wine_run ARG...: wine ARG... in Wine's locale, without input, its standard error the caller's.
wine_run() { LC_ALL=$WINE_LOCALE LANG=$WINE_LOCALE wine "$@" </dev/null; }
# run_into TARGET: the report written into a full disk, a file of at most 2 KiB, or no standard
# output at all; its standard error in $WORK/err.
run_into() {
    status=0
    case $1 in
    full) wine_run "$exe" >/dev/full 2>"$WORK/err" || status=$? ;;
    short) (ulimit -f 2 && trap '' XFSZ && wine_run "$exe" >"$WORK/out" 2>"$WORK/err") || status=$? ;;
    closed) wine_run "$exe" >&- 2>"$WORK/err" || status=$? ;;
    esac
}
check_error() {  # check_error WHAT TARGET
    [[ $status -eq 1 ]] || fail "$1, $2: exit status $status"
    printf 'csidl: cannot write the report: %s\r\n' "${said[$2]}" >"$WORK/expected"
    cmp -s "$WORK/expected" "$WORK/err" ||
        fail "$1, $2: standard error is $(od -An -c "$WORK/err" | tr -s ' ' | head -n 3), not $(od -An -c "$WORK/expected" | tr -s ' ')"
}
for target in full short closed; do
    run_into "$target"
    check_error "a report" "$target"
done

# A report larger than the output buffer: folders of 250 characters in place of 34 of the shell's.
in_locale wine reg export "${FOLDERS%\\User Shell Folders}\\User Shell Folders" "$(wine_text winepath -w "$WORK/user.reg")" /y >/dev/null ||
    fail "cannot save the user's shell folders"
common='HKLM\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'
in_locale wine reg export "$common" "$(wine_text winepath -w "$WORK/common.reg")" /y >/dev/null ||
    fail "cannot save the common shell folders"
restore_folders() {
    for key in "$FOLDERS" "$common"; do in_locale wine reg delete "$key" /f >/dev/null || true; done
    in_locale wine reg import "$(wine_text winepath -w "$WORK/user.reg")" >/dev/null || true
    in_locale wine reg import "$(wine_text winepath -w "$WORK/common.reg")" >/dev/null || true
    restore
}
trap restore_folders EXIT
drive_c=$(wine_text winepath -u "C:\\")
long_value() {  # long_value KEY NAME NUMBER: NAME in KEY is a folder of 250 characters, made
    local folder
    folder="C:\\big$2-$(printf 'f%.0s' {1..240})"
    folder=${folder:0:250}
    mkdir -p "$drive_c/${folder#C:\\}"
    in_locale wine reg add "$1" /v "$2" /t REG_SZ /d "$folder" /f >/dev/null || fail "cannot set $2"
}
n=0
for name in AppData Cache Cookies Desktop Favorites History "Local AppData" "My Music" "My Pictures" \
    "My Video" NetHood Personal PrintHood Programs Recent SendTo "Start Menu" Startup Templates \
    "Administrative Tools" "CD Burning"; do
    long_value "$FOLDERS" "$name" $((++n))
done
for name in "Common AppData" "Common Desktop" "Common Documents" "Common Programs" "Common Start Menu" \
    "Common Startup" "Common Templates" "Common Favorites" "Common Administrative Tools" CommonMusic \
    CommonPictures CommonVideo; do
    long_value "$common" "$name" $((++n))
done
in_locale wine "$exe" >"$WORK/large"
size=$(stat -c %s "$WORK/large")
((size > 8192)) || fail "the report with long folders is $size bytes, not more than the 8 KiB buffer"
[[ $(grep -c '^CSIDL_' "$WORK/large") -eq 57 ]] || fail "the large report has $(grep -c '^CSIDL_' "$WORK/large") rows"
for target in short closed; do
    run_into "$target"
    check_error "a report of $size bytes" "$target"
done

# An error without words: in a file, then on a console (a terminal), the same line.
status=1  # ERROR_TEXT itself ends well: what counts is the line
wine_run "$error_text" --print 536870913 >/dev/null 2>"$WORK/err" || status=$?
said[unknown]="unknown error"
check_error "an error without words, in a file" unknown
script -qec "LC_ALL=$WINE_LOCALE LANG=$WINE_LOCALE wine '$error_text' --print 536870913 >/dev/null" /dev/null \
    </dev/null >"$WORK/console" 2>>"$WORK/wine.err" || true
# The terminal's escapes and the lines that they alone made taken out, and its line end (which it
# may show as CR CR LF) as one.
sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g; s/\r\r$/\r/; /^\r*$/d' "$WORK/console" >"$WORK/shown"
printf 'csidl: cannot write the report: unknown error\r\n' >"$WORK/expected"
cmp -s "$WORK/expected" "$WORK/shown" ||
    fail "an error without words, on a console: $(od -An -c "$WORK/shown" | tr -s ' ' | head -n 4)"
echo "Full, cut short and closed, for a report of $size bytes too, and an error without words: each one line, exactly."
