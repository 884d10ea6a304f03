#!/usr/bin/env bash
# The user-directory rows agree with the freedesktop xdg-user-dir command for the same files;
# and for the lines that xdg-user-dirs-update --set itself writes, the row is the user's folder
# or empty, never the default.
# Usage: peer_test.sh CSIDL PEER_DIR, where PEER_DIR holds user-dirs.dirs files (*.dirs).
# shellcheck source=tests/report/lib.sh
source "$(dirname "$0")/lib.sh"
csidl=$1
command -v xdg-user-dir >/dev/null || fail "xdg-user-dir is not installed"

# Each user directory and the rows that report it.
rows_of=(
    "DOCUMENTS CSIDL_PERSONAL CSIDL_MYDOCUMENTS"
    "PICTURES CSIDL_MYPICTURES"
    "MUSIC CSIDL_MYMUSIC"
    "VIDEOS CSIDL_MYVIDEO"
    "DESKTOP CSIDL_DESKTOP CSIDL_DESKTOPDIRECTORY"
    "TEMPLATES CSIDL_TEMPLATES"
    "PUBLICSHARE CSIDL_COMMON_DOCUMENTS"
)
environment=("HOME=$ROOT/home" "XDG_CONFIG_HOME=$ROOT/config")
mkdir -p "$ROOT/config"

for file in "$2"/*.dirs; do
    cp "$file" "$ROOT/config/user-dirs.dirs"
    run_csidl "$csidl" "${environment[@]}"
    check_report
    for entry in "${rows_of[@]}"; do
        read -r name rows <<<"$entry"
        peer=$(env -i "${environment[@]}" PATH=/usr/bin:/bin xdg-user-dir "$name")
        for row in $rows; do
            grep -qxF "$row: $peer" "$WORK/out" ||
                fail "$(basename "$file"): $row is $(grep "^$row: " "$WORK/out"), xdg-user-dir $name says $peer"
        done
    done
done

# xdg-user-dirs-update --set writes a folder unescaped: for one with a quote, a backslash before a
# quote, or a newline in its name, no reader can tell the folder from the line (the shell reads
# `"$HOME/My "Desk""` as ~/My Desk, GLib as ~/My "Desk"), and the rows are empty, never the
# default, which is not the folder that was set. A plain folder set the same way is read.
command -v xdg-user-dirs-update >/dev/null || fail "xdg-user-dirs-update is not installed"
for folder in 'My "Desk"' 'x\"y' $'a\nb' Plain; do
    rm -f "$ROOT/config/user-dirs.dirs"
    env -i "${environment[@]}" PATH=/usr/bin:/bin xdg-user-dirs-update --set DESKTOP "$ROOT/home/$folder" ||
        fail "xdg-user-dirs-update --set DESKTOP $(printf '%q' "$folder") failed"
    run_csidl "$csidl" "${environment[@]}"
    check_report
    expected=
    [[ $folder != Plain ]] || expected=$ROOT/home/Plain
    for row in CSIDL_DESKTOP CSIDL_DESKTOPDIRECTORY; do
        grep -qxF "$row: $expected" "$WORK/out" ||
            fail "--set DESKTOP $(printf '%q' "$folder"): $row is $(grep "^$row: " "$WORK/out" | head -n 1), not '$expected' (xdg-user-dir says $(env -i "${environment[@]}" PATH=/usr/bin:/bin xdg-user-dir DESKTOP | head -n 1))"
    done
done
