#!/usr/bin/env bash
# The report in surroundings that could make it hang, crash or print garbage.
# Usage: hostile_test.sh CSIDL CASE
# shellcheck source=tests/report/lib.sh
source "$(dirname "$0")/lib.sh"
csidl=$1
config=$ROOT/home/.config
mkdir -p "$config"
environment=("HOME=$ROOT/home")
expect_line=

case $2 in
fifo) mkfifo "$config/user-dirs.dirs" ;;
directory) mkdir "$config/user-dirs.dirs" ;;
dev_zero) ln -s /dev/zero "$config/user-dirs.dirs" ;;
dangling_link) ln -s missing "$config/user-dirs.dirs" ;;
big_file)
    # 1 MiB of valid lines: the first 64 KiB still count.
    # shellcheck disable=SC2016 # $HOME is the file's own text
    head -c 1048576 <(yes 'XDG_DOCUMENTS_DIR="$HOME/Docs"') >"$config/user-dirs.dirs"
    expect_line="CSIDL_PERSONAL: $ROOT/home/Docs"
    ;;
unreadable)
    # shellcheck disable=SC2016
    echo 'XDG_DOCUMENTS_DIR="$HOME/Docs"' >"$config/user-dirs.dirs"
    chmod 000 "$config/user-dirs.dirs"
    [[ $(id -u) -ne 0 ]] || run_as_user 65534  # root reads anything: run as nobody instead
    expect_line="CSIDL_PERSONAL: $ROOT/home"
    ;;
proc_mem)
    # A regular file whose every read fails (EIO): it counts as absent, at once.
    ln -s /proc/self/mem "$config/user-dirs.dirs"
    expect_line="CSIDL_PERSONAL: $ROOT/home"
    ;;
file_of_64_kib)
    # Exactly as much as is read, its last line without a newline: nothing was cut.
    # shellcheck disable=SC2016
    last='XDG_DOCUMENTS_DIR="$HOME/Last"'
    { printf '#%*s\n' $((65536 - ${#last} - 2)) ''; printf '%s' "$last"; } >"$config/user-dirs.dirs"
    [[ $(stat -c %s "$config/user-dirs.dirs") -eq 65536 ]] || fail "the file is not 64 KiB"
    expect_line="CSIDL_PERSONAL: $ROOT/home/Last"
    ;;
file_cut_at_64_kib)
    # The line that the 64 KiB cut through would be usable cut, but it is not whole.
    # shellcheck disable=SC2016
    first='XDG_DOCUMENTS_DIR="$HOME/Docs"' last='XDG_DOCUMENTS_DIR="$HOME/Cut"'
    { echo "$first"; printf '#%*s\n' $((65536 - ${#first} - 1 - ${#last} - 2)) ''
      echo "${last}x"; } >"$config/user-dirs.dirs"
    [[ $(head -c 65536 "$config/user-dirs.dirs" | tail -n 1) == "$last" ]] || fail "not cut there"
    expect_line="CSIDL_PERSONAL: $ROOT/home/Docs"
    ;;
home_unset) environment=() ;;
no_user_database_entry)
    # HOME unset and a user id that the user database does not know: no home at all, never
    # another account's.
    environment=()
    uid=54321
    while getent passwd "$uid" >/dev/null; do ((++uid)); done
    run_as_user "$uid"
    expect_line="CSIDL_PROFILE: "
    ;;
home_newline) environment=("HOME=$ROOT/home"$'\n'"CSIDL_SYSTEM: /evil") expect_line="CSIDL_PROFILE: " ;;
config_home_newline)
    environment+=("XDG_CONFIG_HOME=$config"$'\n'"CSIDL_SYSTEM: /evil")
    expect_line="CSIDL_APPDATA: "
    ;;
config_home_250)
    # The longest paths that the file's name can be built on are the system's, not MAX_PATH.
    config=$ROOT/$(printf 'c%.0s' {1..100})/$(printf 'c%.0s' {1..100})
    config+=/$(printf 'c%.0s' $(seq $((250 - ${#config} - 1))))
    mkdir -p "$config"
    echo 'XDG_DOCUMENTS_DIR="/docs"' >"$config/user-dirs.dirs"
    environment+=("XDG_CONFIG_HOME=$config")
    [[ ${#config} -eq 250 ]] || fail "the config home is ${#config} bytes"
    expect_line="CSIDL_PERSONAL: /docs"
    ;;
home_empty) environment=("HOME=") ;;
home_relative) environment=("HOME=home") ;;
home_long) environment=("HOME=/$(printf 'h%.0s' {1..300})") ;;
config_home_long) environment+=("XDG_CONFIG_HOME=/$(printf 'c%.0s' {1..300})") ;;
*) fail "unknown case $2" ;;
esac

run_csidl "$csidl" "${environment[@]}"
check_report
[[ -z $expect_line ]] || grep -qxF "$expect_line" "$WORK/out" || fail "missing: $expect_line"
