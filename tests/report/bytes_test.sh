#!/usr/bin/env bash
# Paths are printed as the bytes that the environment and user-dirs.dirs hold: here Latin-1,
# which is not valid UTF-8.
# shellcheck source=tests/report/lib.sh
source "$(dirname "$0")/lib.sh"
csidl=$1
e=$'\xe9'
home=$ROOT/caf$e
mkdir -p "$home/.config"
# shellcheck disable=SC2016 # $HOME is the file's own text
printf 'XDG_DOCUMENTS_DIR="$HOME/Dokum%snte"\nXDG_MUSIC_DIR="/srv/m%ssica"\n' "$e" "$e" \
    >"$home/.config/user-dirs.dirs"

run_csidl "$csidl" "HOME=$home"
check_report
for line in "CSIDL_PROFILE: $home" "CSIDL_PERSONAL: $home/Dokum${e}nte" \
    "CSIDL_MYMUSIC: /srv/m${e}sica"; do
    grep -qxF "$line" "$WORK/out" || fail "missing: $(printf '%q' "$line")"
done
