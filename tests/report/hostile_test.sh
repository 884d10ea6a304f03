#!/usr/bin/env bash
# The report in surroundings that could make it hang, crash or print garbage.
# Usage: hostile_test.sh CSIDL CASE
# shellcheck source=tests/report/lib.sh
source "$(dirname "$0")/lib.sh"
csidl=$1
config=$ROOT/home/.config
mkdir -p "$config"
environment=("HOME=$ROOT/home")
expect_lines=()

case $2 in
fifo) mkfifo "$config/user-dirs.dirs" ;;
directory) mkdir "$config/user-dirs.dirs" ;;
dev_zero) ln -s /dev/zero "$config/user-dirs.dirs" ;;
dangling_link) ln -s missing "$config/user-dirs.dirs" ;;
big_file)
    # 1 MiB of valid lines: the first 64 KiB still count.
    # shellcheck disable=SC2016 # $HOME is the file's own text
    head -c 1048576 <(yes 'XDG_DOCUMENTS_DIR="$HOME/Docs"') >"$config/user-dirs.dirs"
    expect_lines=("CSIDL_PERSONAL: $ROOT/home/Docs")
    ;;
unreadable)
    # shellcheck disable=SC2016
    echo 'XDG_DOCUMENTS_DIR="$HOME/Docs"' >"$config/user-dirs.dirs"
    chmod 000 "$config/user-dirs.dirs"
    [[ $(id -u) -ne 0 ]] || run_as_user 65534  # root reads anything: run as nobody instead
    expect_lines=("CSIDL_PERSONAL: $ROOT/home")
    ;;
proc_mem)
    # A regular file whose every read fails (EIO): it counts as absent, at once.
    ln -s /proc/self/mem "$config/user-dirs.dirs"
    expect_lines=("CSIDL_PERSONAL: $ROOT/home")
    ;;
file_of_64_kib)
    # Exactly as much as is read, its last line without a newline: nothing was cut.
    # shellcheck disable=SC2016
    last='XDG_DOCUMENTS_DIR="$HOME/Last"'
    { printf '#%*s\n' $((65536 - ${#last} - 2)) ''; printf '%s' "$last"; } >"$config/user-dirs.dirs"
    [[ $(stat -c %s "$config/user-dirs.dirs") -eq 65536 ]] || fail "the file is not 64 KiB"
    expect_lines=("CSIDL_PERSONAL: $ROOT/home/Last")
    ;;
file_cut_at_64_kib)
    # The line that the 64 KiB cut through would be usable cut, but it is not whole.
    # shellcheck disable=SC2016
    first='XDG_DOCUMENTS_DIR="$HOME/Docs"' last='XDG_DOCUMENTS_DIR="$HOME/Cut"'
    { echo "$first"; printf '#%*s\n' $((65536 - ${#first} - 1 - ${#last} - 2)) ''
      echo "${last}x"; } >"$config/user-dirs.dirs"
    [[ $(head -c 65536 "$config/user-dirs.dirs" | tail -n 1) == "$last" ]] || fail "not cut there"
    expect_lines=("CSIDL_PERSONAL: $ROOT/home/Docs")
    ;;
home_unset) environment=() ;;
no_user_database_entry)
    # HOME unset and a user id that the user database does not know: no home at all, never
    # another account's.
    environment=()
    uid=54321
    while getent passwd "$uid" >/dev/null; do ((++uid)); done
    run_as_user "$uid"
    expect_lines=("CSIDL_PROFILE: ")
    ;;
home_newline) environment=("HOME=$ROOT/home"$'\n'"CSIDL_SYSTEM: /evil") expect_lines=("CSIDL_PROFILE: ") ;;
home_carriage_return)
    # A home that no row can show still holds the account's user-dirs.dirs.
    home=$ROOT/home$'\r'"CSIDL_SYSTEM: /evil"
    mkdir -p "$home/.config"
    echo 'XDG_DOCUMENTS_DIR="/docs"' >"$home/.config/user-dirs.dirs"
    environment=("HOME=$home")
    expect_lines=("CSIDL_PROFILE: " "CSIDL_APPDATA: " "CSIDL_PERSONAL: /docs")
    ;;
config_home_newline | config_home_long)
    # A config home of any length and any bytes is where user-dirs.dirs is read, though the
    # config home itself cannot be shown.
    if [[ $2 == config_home_newline ]]; then
        config=$ROOT/cfg$'\n'"CSIDL_SYSTEM: /evil"
    else
        config=$ROOT/$(printf 'c%.0s' {1..200})/$(printf 'c%.0s' {1..200})
    fi
    mkdir -p "$config"
    echo 'XDG_DOCUMENTS_DIR="/docs"' >"$config/user-dirs.dirs"
    environment+=("XDG_CONFIG_HOME=$config")
    expect_lines=("CSIDL_APPDATA: " "CSIDL_STARTUP: " "CSIDL_PERSONAL: /docs")
    ;;
user_dir_unprintable)
    # The last line for a name decides its row: where that line's folder cannot be shown, the
    # row is empty, never an earlier line's folder or the default.
    # shellcheck disable=SC2016 # $HOME is the file's own text
    printf '%s\n' 'XDG_MUSIC_DIR="$HOME/OldMusic"' 'XDG_VIDEOS_DIR="/v"' 'XDG_TEMPLATES_DIR="/t"' \
        "XDG_MUSIC_DIR=\"/$(printf 'c%.0s' {1..299})\"" \
        'XDG_VIDEOS_DIR="/srv/a'$'\r''CSIDL_SYSTEM: /evil"' \
        'XDG_TEMPLATES_DIR="/home/u/'$'\e''[31mred"' >"$config/user-dirs.dirs"
    expect_lines=("CSIDL_MYMUSIC: " "CSIDL_MYVIDEO: " "CSIDL_TEMPLATES: ")
    ;;
line_beyond_64_kib)
    # Only the first 64 KiB are read: a line after them never wins.
    # shellcheck disable=SC2016
    { echo 'XDG_DOCUMENTS_DIR="$HOME/Docs"'; printf '#%*s\n' 65536 ''
      echo 'XDG_DOCUMENTS_DIR="$HOME/Beyond"'; } >"$config/user-dirs.dirs"
    expect_lines=("CSIDL_PERSONAL: $ROOT/home/Docs")
    ;;
fifo_writer_waits)
    # A writer waiting at a FIFO is not let through: csidl never opens it.
    mkfifo "$config/user-dirs.dirs"
    # shellcheck disable=SC2016
    (echo 'XDG_DOCUMENTS_DIR="/fifo"' >"$config/user-dirs.dirs") </dev/null >/dev/null 2>&1 &
    writer=$!
    KILL_AT_EXIT+=("$writer")
    expect_lines=("CSIDL_PERSONAL: $ROOT/home")
    ;;
home_empty) environment=("HOME=") ;;
home_relative) environment=("HOME=home") ;;
home_long) environment=("HOME=/$(printf 'h%.0s' {1..300})") ;;
*) fail "unknown case $2" ;;
esac

run_csidl "$csidl" "${environment[@]}"
check_report
for line in "${expect_lines[@]}"; do
    grep -qxF "$line" "$WORK/out" || fail "missing: $(printf '%q' "$line")"
done
if [[ $2 == fifo_writer_waits ]]; then
    sleep 0.5  # a writer let through would have written and gone by now
    kill -0 "$writer" 2>/dev/null || fail "the FIFO's writer was let through"
fi
