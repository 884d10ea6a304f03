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
    if [[ $(id -u) -eq 0 ]]; then  # root reads anything: run as nobody instead
        # From a copy in the scratch directory, which nobody can reach wherever the build is.
        chmod 755 "$WORK"
        install -m 755 "$csidl" "$WORK/csidl"
        csidl=$WORK/csidl
        RUN_AS=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        "${RUN_AS[@]}" test -x "$csidl" || fail "nobody cannot run $csidl"
    fi
    expect_line="CSIDL_PERSONAL: $ROOT/home"
    ;;
home_unset) environment=() ;;
home_empty) environment=("HOME=") ;;
home_relative) environment=("HOME=home") ;;
home_long) environment=("HOME=/$(printf 'h%.0s' {1..300})") ;;
config_home_long) environment+=("XDG_CONFIG_HOME=/$(printf 'c%.0s' {1..300})") ;;
*) fail "unknown case $2" ;;
esac

run_csidl "$csidl" "${environment[@]}"
check_report
[[ -z $expect_line ]] || grep -qxF "$expect_line" "$WORK/out" || fail "missing: $expect_line"
