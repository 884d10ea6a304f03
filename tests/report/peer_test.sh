#!/usr/bin/env bash
# The user-directory rows agree with the freedesktop xdg-user-dir command for the same files.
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
