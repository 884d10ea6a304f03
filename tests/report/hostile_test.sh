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
big_file | file_beyond_64_kib | sparse_file)
    # A file longer than the 64 KiB read, a hundred times what xdg-user-dirs-update writes: a
    # megabyte of lines, one byte more than 64 KiB, or a sparse file that claims 15 TB, decided
    # at once by its size. Its folders are unknown: every user directory's row is empty, never a
    # folder of its first 64 KiB nor the default.
    # shellcheck disable=SC2016 # $HOME is the file's own text
    case $2 in
    big_file) { echo 'XDG_DOCUMENTS_DIR="$HOME/Docs"'; head -n 90000 <(yes '# a comment'); } ;;
    file_beyond_64_kib)
        line='XDG_DOCUMENTS_DIR="$HOME/Docs"'
        printf '%s\n#%*s\n' "$line" $((65536 - ${#line} - 2)) '' ;;
    sparse_file) : ;;
    esac >"$config/user-dirs.dirs"
    [[ $2 != sparse_file ]] || truncate -s 15T "$config/user-dirs.dirs"
    (($(stat -c %s "$config/user-dirs.dirs") > 65536)) || fail "the file is not beyond 64 KiB"
    expect_lines=("CSIDL_PERSONAL: " "CSIDL_DESKTOP: " "CSIDL_PROFILE: $ROOT/home")
    ;;
unreadable)
    # shellcheck disable=SC2016
    echo 'XDG_DOCUMENTS_DIR="$HOME/Docs"' >"$config/user-dirs.dirs"
    chmod 000 "$config/user-dirs.dirs"
    [[ $(id -u) -ne 0 ]] || run_as_user 65534  # root reads anything: run as nobody instead
    # There, but not to be read: its folders are unknown, not the defaults.
    expect_lines=("CSIDL_PERSONAL: " "CSIDL_DESKTOP: " "CSIDL_PROFILE: $ROOT/home")
    ;;
proc_mem)
    # A pseudo-file whose every read fails (EIO), of size 0 as every file of /proc says it is:
    # it is not read at all.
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
passwd_not_a_users)
    # HOME unset, and an /etc/passwd (bound over the system's in a mount namespace of the run's
    # own, where the user is uid 0) whose first entries of uid 0 are not a user's: the old NIS
    # compat lines, which musl reads as uid 0, an entry without a name, which glibc takes, and one
    # whose uid is no number. The home is the first user's entry's.
    environment=()
    printf '%s\n' '+:::::/nis/home:' '+::::::' '+root:x:0:0::/plus-root:/bin/sh' '-eve:::::/minus:' \
        ':x:0:0::/no-name:/bin/sh' 'bob:x:abc:0::/no-number:/bin/sh' "root:x:0:0:root:$ROOT/home:/bin/sh" \
        >"$WORK/passwd"
    namespace=(--mount --propagation private)
    [[ $(id -u) -eq 0 ]] || namespace=(--user --map-root-user "${namespace[@]}")
    # shellcheck disable=SC2016 # the inner shell's "$0" and "$@"
    RUN_AS=(unshare "${namespace[@]}" sh -c 'mount --bind "$0" /etc/passwd && exec "$@"' "$WORK/passwd")
    expect_lines=("CSIDL_PROFILE: $ROOT/home")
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
unicode_controls)
    # Line separators and C1 controls in UTF-8 split a row for many readers, a bidirectional
    # override turns the rest of a terminal's line around, and a control written overlong is
    # still one to a lenient decoder: such a folder prints empty; bytes that are not UTF-8 stay
    # as they are.
    printf '%s\n' 'XDG_DOCUMENTS_DIR="/d'$'\xe2\x80\xa8''CSIDL_SYSTEM: /etc"' \
        'XDG_MUSIC_DIR="/m'$'\xc2\x85''x"' 'XDG_VIDEOS_DIR="/v'$'\xc2\x9b''31m"' \
        'XDG_PICTURES_DIR="/p'$'\x85''"' 'XDG_TEMPLATES_DIR="/t'$'\xe2\x80\xae''gpj.exe"' \
        'XDG_PUBLICSHARE_DIR="/s'$'\xc0\x85''x"' 'XDG_DESKTOP_DIR="/e'$'\xe0\x82\x85''x"' \
        >"$config/user-dirs.dirs"
    expect_lines=("CSIDL_PERSONAL: " "CSIDL_MYMUSIC: " "CSIDL_MYVIDEO: " "CSIDL_MYPICTURES: /p"$'\x85'
                  "CSIDL_TEMPLATES: " "CSIDL_COMMON_DOCUMENTS: " "CSIDL_DESKTOP: ")
    ;;
home_unicode_separator)
    environment=("HOME=$ROOT/home"$'\xe2\x80\xa9'"x")
    expect_lines=("CSIDL_PROFILE: " "CSIDL_APPDATA: ")
    ;;
small_stack)
    # On the smallest stack on which /bin/true runs, every time.
    runs_every_time() {
        for _ in {1..20}; do env -i prlimit "--stack=$(($1 * 1024))" "${@:2}" || return 1; done
    }
    kib=4
    until runs_every_time "$kib" /bin/true 2>/dev/null; do ((kib += 4)); done
    # The kernel starts each process's stack a random amount, up to 8 KiB, below the top of its
    # mapping, so the same limit leaves a run up to 8 KiB less: csidl gets that much more, which
    # still holds its own frames to a few KiB (a buffer the size of user-dirs.dirs would fail).
    ((kib += 8))
    echo "stack: $kib KiB" >&2
    if ((${#EMULATOR[@]})); then
        EMULATOR+=(-s "$((kib * 1024))")  # qemu-user: the program's stack, not the emulator's own
    else
        RUN_AS=(prlimit "--stack=$((kib * 1024))")
    fi
    for _ in {1..19}; do
        run_csidl "$csidl" "${environment[@]}"
        check_report
    done
    ;;
proc_not_procfs)
    # A /proc that is not procfs, a tmpfs mounted there in a mount namespace, whose
    # /proc/self/fd/N are files of its maker's: the user's own file is read, by its name.
    # shellcheck disable=SC2016 # $HOME is the file's own text; "$@" is the inner shell's
    echo 'XDG_DOCUMENTS_DIR="$HOME/Yours"' >"$config/user-dirs.dirs"
    # shellcheck disable=SC2016
    # /proc alone is made private, as / may be no mount point (in a chroot): nothing mounted
    # over it reaches another namespace.
    fake='mount --make-private /proc && mount -t tmpfs tmpfs /proc && mkdir -p /proc/self/fd &&
          for fd in 0 1 2 3 4 5 6 7; do
              echo "XDG_DOCUMENTS_DIR=\"/srv/not-yours\"" >/proc/self/fd/$fd; done && exec "$@"'
    namespace=(--mount --propagation unchanged)
    [[ $(id -u) -eq 0 ]] || namespace=(--user --map-root-user "${namespace[@]}")
    RUN_AS=(unshare "${namespace[@]}" sh -c "$fake" sh)
    expect_lines=("CSIDL_PERSONAL: $ROOT/home/Yours")
    ;;
proc_not_procfs_same_inode)
    # HOME on a tmpfs of its own, then a tmpfs over /proc, mounted after it and so of a larger
    # device number, whose self/fd/N (each descriptor that the look may take) is a stranger's
    # file of the same inode number and size as the user's: told apart by the device alone, the
    # user's own file is read, by its name.
    # shellcheck disable=SC2016 # the inner shell's own variables, and the file's $HOME
    fake='set -e
          mount -t tmpfs tmpfs "$0"
          mkdir "$0/.config" && for n in 1 2 3 4 5 6 7 8 9 10 11 12; do : >"$0/.config/x$n"; done
          echo "XDG_DOCUMENTS_DIR=\"\$HOME/Yours\"" >"$0/.config/user-dirs.dirs"
          inode=$(stat -c %i "$0/.config/user-dirs.dirs")
          mount -t tmpfs tmpfs /proc && mkdir -p /proc/self/fd
          n=0
          while :; do
              : >/proc/self/fd/x$n
              found=$(stat -c %i /proc/self/fd/x$n)
              [ "$found" -le "$inode" ] || { echo "no inode $inode on the tmpfs" >&2; exit 3; }
              [ "$found" -ne "$inode" ] || break
              n=$((n + 1))
          done
          echo "XDG_DOCUMENTS_DIR=\"/srv/not-you\"" >/proc/self/fd/x$n
          for fd in 3 4 5 6 7 8 9; do ln /proc/self/fd/x$n /proc/self/fd/$fd; done
          exec "$@"'
    namespace=(--mount --propagation private)
    [[ $(id -u) -eq 0 ]] || namespace=(--user --map-root-user "${namespace[@]}")
    RUN_AS=(unshare "${namespace[@]}" sh -c "$fake" "$ROOT/home")
    expect_lines=("CSIDL_PERSONAL: $ROOT/home/Yours")
    ;;
one_descriptor_free)
    # A process that may open one file more than its standard ones: the look at the file takes
    # that one, and the open through /proc finds none left. The file is there but cannot be
    # read, and its folders are unknown, never read by its name instead.
    # shellcheck disable=SC2016 # $HOME is the file's own text
    echo 'XDG_DOCUMENTS_DIR="$HOME/Docs"' >"$config/user-dirs.dirs"
    # shellcheck disable=SC2016 # the inner shell's own
    RUN_AS=(bash -c 'for fd in /proc/$$/fd/*; do fd=${fd##*/}; ((fd <= 2)) || eval "exec $fd>&-"; done
                     ulimit -n 4 && exec "$@"' bash)
    expect_lines=("CSIDL_PERSONAL: " "CSIDL_DESKTOP: " "CSIDL_PROFILE: $ROOT/home")
    ;;
config_home_longest | config_home_beyond)
    # A config home whose user-dirs.dirs has the longest name that a path may have (4,095
    # bytes): it is read. One byte longer, the file cannot be named, and its folders are unknown.
    name=/user-dirs.dirs
    length=$((4095 - ${#name}))
    [[ $2 == config_home_longest ]] || ((++length))
    config=$ROOT/c
    while ((${#config} < length - 201)); do config+=/$(printf 'c%.0s' {1..200}); done
    config+=/$(printf 'd%.0s' $(seq 1 $((length - ${#config} - 1))))
    ((${#config} == length)) || fail "the config home is ${#config} bytes, not $length"
    mkdir -p "$config"
    [[ $2 == config_home_beyond ]] || echo 'XDG_DOCUMENTS_DIR="/docs"' >"$config/user-dirs.dirs"
    environment+=("XDG_CONFIG_HOME=$config")
    expect_lines=("CSIDL_PERSONAL: /docs")
    [[ $2 == config_home_longest ]] || expect_lines=("CSIDL_PERSONAL: " "CSIDL_DESKTOP: " "CSIDL_PROFILE: $ROOT/home")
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
home_relative)
    # A relative HOME is passed over for the user database's home.
    environment=("HOME=./home")
    expect_lines=("CSIDL_PROFILE: $(getent passwd "$(id -u)" | cut -d: -f6)")
    ;;
home_long) environment=("HOME=/$(printf 'h%.0s' {1..300})") ;;
home_259)
    # The longest path a row shows, in the line's own buffer with the longest name before it
    # (two names, as one of a file system is at most 255 bytes).
    home=/$(printf 'h%.0s' {1..129})/$(printf 'h%.0s' {1..128})
    environment=("HOME=$home")
    expect_lines=("CSIDL_PROFILE: $home" "CSIDL_MYDOCUMENTS: $home")
    ;;
*) fail "unknown case $2" ;;
esac

run_csidl "$csidl" "${environment[@]}"
check_report
for line in "${expect_lines[@]}"; do
    grep -qxF "$line" "$WORK/out" ||
        fail "$2: want $(printf '%q' "$line"), got $(printf '%q' "$(grep -F "${line%%: *}: " "$WORK/out" | head -n 1)")"
done
if [[ $2 == fifo_writer_waits ]]; then
    sleep 0.5  # a writer let through would have written and gone by now
    kill -0 "$writer" 2>/dev/null || fail "the FIFO's writer was let through"
fi
