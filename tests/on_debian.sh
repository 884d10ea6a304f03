#!/usr/bin/env bash
# Runs the README's commands, exactly as the README writes them, in a fresh Debian system: a
# minbase RELEASE (bookworm, trixie, bullseye...) made by mmdebstrap or debootstrap from the
# Debian mirror that this machine's apt sources name, with only git added, and a git clone of
# this repository at HEAD (not the work tree), as a newcomer starts; or, for `run-without-git`,
# without git and with the sources of HEAD only (git archive), as from a source archive. The
# README's line of what the run command needs (apt-get update and install) runs first, as the
# page writes it; on Debian 11, the test command's installer must stop before it changes
# anything. Entered as the root of a mount namespace (pivot_root, not chroot, so that a release's
# sandbox can make its user namespace there), with /proc, /dev, /dev/pts and a private /dev/shm
# mounted. After the run command, the report it
# built must be 57 lines in table order.
#
# The host is out of reach: the system is made and entered in a mount namespace and a PID
# namespace of the run's own, with private propagation, so no mount reaches the host and none
# outlives the run. Killed, even with SIGKILL, the run's namespaces end with it, and the next run
# removes what it left (`on_debian.sh clean` does only that): only a directory that this user
# owns, no link, holding the mark that a run writes, which this user owns too; any other is named
# and left alone. Temporary files of the bootstrap live in the run's directory. SIGINT and SIGTERM stop it within
# seconds in every phase; its cleanup then ignores further signals. Files are deleted only in
# the run's own directory, only where nothing is mounted below it, and never across file systems.
# In `downloads` mode, the system is minbase alone, and the Linux downloads in DIR are tried as
# their users would: each static program unpacked from its .tar.gz and run (the ARM64 one under
# qemu-user, copied in), its report held to a bare account's; the amd64 .deb installed with
# apt-get, run and removed, or, where apt refuses it, apt's words for why.
# Needs root.
# Usage: on_debian.sh RELEASE [all|run|run-without-git|distribution]
#          all: both commands, the default; run: the first; run-without-git: the first, from a
#          source archive in a system without git; distribution: the first, then BUILDING.md's
#          distribution build (tests/packager_build.sh page g++), as a packager of RELEASE would
#        on_debian.sh RELEASE downloads DIR

#        on_debian.sh clean                (remove what killed runs left)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
readonly top
readonly runs_dir=${TMPDIR:-/var/tmp}
[[ $runs_dir == /* && $runs_dir != *[[:cntrl:]]* ]] ||
    { echo "TMPDIR must be an absolute path without control bytes" >&2; exit 1; }
readonly run_mark=csidl-on-debian.pid  # in a run's directory: the process that made it

usage() { echo "usage: $0 RELEASE [all|run|run-without-git|distribution] | $0 RELEASE downloads DIR | $0 clean" >&2; exit 2; }
if [[ $(id -u) -ne 0 ]]; then
    echo "$0 needs root: it makes a Debian system and enters it." >&2
    exit 1
fi

# The mount points below DIR in this mount namespace, as /proc/self/mountinfo has them, with its
# escapes (\040 for a blank and the like) undone.
mounts_below() {
    local _id _parent _device _root point _rest
    while read -r _id _parent _device _root point _rest; do
        printf -v point '%b' "${point//\\/\\0}"
        [[ $point != "$1" && $point != "$1"/* ]] || printf '%s\n' "$point"
    done </proc/self/mountinfo
}

# Removes DIR, a run's directory, unless something is still mounted below it.
remove_run_dir() {
    local still
    still=$(mounts_below "$1")
    if [[ -n $still ]]; then
        echo "still mounted below $1, left in place: $still" >&2
        return 1
    fi
    rm -rf --one-file-system -- "$1"
}

# The directories that earlier runs left, killed before they could remove them: those whose
# maker is gone. A directory of a run still going on is left alone.
clean_remains() {
    local dir pid
    for dir in "$runs_dir"/csidl-*.??????; do
        [[ -e $dir/$run_mark || -L $dir/$run_mark ]] || continue
        if [[ -L $dir || ! -O $dir || -L $dir/$run_mark || ! -f $dir/$run_mark || ! -O $dir/$run_mark ]]; then
            echo "== left alone, not a run's of this user: $dir"
            continue
        fi
        pid=$(<"$dir/$run_mark")
        [[ $pid =~ ^[0-9]+$ ]] || continue
        if [[ -d /proc/$pid && $(tr '\0' ' ' <"/proc/$pid/cmdline") == *on_debian.sh* ]]; then
            continue
        fi
        echo "== removing what an earlier run left: $dir"
        remove_run_dir "$dir" || true
    done
}

# --- Inside the run's own namespaces (PID 1 of its PID namespace) -----------------------------
if [[ ${1:-} == --inside ]]; then
    (($$ == 1)) || { echo "$0 --inside: not the first process of a PID namespace" >&2; exit 1; }
    work=$2 release=$3 sources=$4
    shift 4
    commands=("$@")
    root=$work/root
    mounted=()
    # Unmounts in reverse order, then deletes the system where nothing is left mounted below it.
    # Every other process of the namespace goes first (kill -1 from its first process reaches
    # only them); a second signal does not cut this short.
    # shellcheck disable=SC2317 # run by the EXIT trap
    clean_up() {
        local status=$? i
        trap '' INT TERM
        trap - EXIT
        if (($$ == 1)); then
            kill -TERM -1 2>/dev/null && sleep 1
            kill -KILL -1 2>/dev/null || true
        fi
        for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
            umount "${mounted[i]}" || umount --lazy "${mounted[i]}" || true
        done
        remove_run_dir "$work" || status=1
        exit "$status"
    }
    trap clean_up EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    # In the background, so that a signal is answered at once, not when the command ends.
    run() {  # its standard input: run_input, or none
        "$@" <"${run_input:-/dev/null}" &
        wait $!
    }

    # A newcomer's system: git to clone the sources, and nothing else; the README's own line
    # installs what the run command needs.
    packages=git
    [[ $sources != archive && $sources != downloads ]] || packages=
    echo "== Debian $release from $mirror into $root, with ${packages:-nothing more} (a minute or two)"
    # The bootstrap's own temporary files (mmdebstrap's keyring) go with the run's directory.
    export TMPDIR=$work/tmp
    mkdir "$TMPDIR"
    if command -v mmdebstrap >/dev/null; then
        run mmdebstrap --quiet --variant=minbase ${packages:+--include="$packages"} "$release" "$root" "$mirror"
    elif command -v debootstrap >/dev/null; then
        run debootstrap --variant=minbase ${packages:+--include="$packages"} "$release" "$root" "$mirror" >/dev/null
    else
        echo "neither mmdebstrap nor debootstrap is installed (Debian: apt-get install mmdebstrap)" >&2
        exit 1
    fi

    if [[ $sources == archive ]]; then
        mkdir -p "$root/root/csidl"
        git -C "$top" archive --format=tar HEAD | tar -x -C "$root/root/csidl"
    elif [[ $sources == downloads ]]; then
        mkdir -p "$root/root/csidl"
        cp -- "$downloads"/*.tar.gz "$downloads"/*_amd64.deb "$(command -v qemu-aarch64-static)" \
            "$root/root/csidl/"
    else
        git clone -q --no-hardlinks "$top" "$root/root/csidl"
    fi
    cp -L /etc/resolv.conf "$root/etc/resolv.conf"
    mount_in() {  # mount_in TARGET MOUNT-ARGUMENTS...
        local target=$root$1
        shift
        mount "$@" "$target"
        mounted+=("$target")
    }
    # The system's root a mount of its own, so that each command can make it the root of a mount
    # namespace (pivot_root): a process shut in by chroot may make no user namespace, which a
    # release's sandbox needs.
    mount --bind "$root" "$root"
    mounted+=("$root")
    mount_in /proc -t proc proc
    mount_in /dev --bind /dev
    mount_in /dev/pts --bind /dev/pts
    mount_in /dev/shm -t tmpfs -o mode=1777,nosuid,nodev tmpfs

    # in_debian COMMAND: COMMAND in the system, entered as its root in a mount namespace of the
    # command's own, the run's own root (this machine's) taken away there.
    in_debian() {
        # shellcheck disable=SC2016 # the arguments of the shell that it runs
        run unshare --mount --propagation private /bin/sh -c \
            'cd "$1" && pivot_root . mnt && cd / && umount -l /mnt && shift && exec "$@"' enter "$root" \
            /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb CI="${CI:-}" \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
            bash -euo pipefail -c "cd /root/csidl && $1"
    }
    # What each command takes: its time, and the system's size after it.
    size() { du -sxm "$root" | cut -f 1; }
    echo "== Debian $release: the fresh system: $(size) MB"
    for command in "${commands[@]}"; do
        echo "== Debian $release: $command"
        start=$SECONDS
        in_debian "$command"
        echo "== Debian $release: that took $((SECONDS - start)) s; the system is now $(size) MB"
    done
    if [[ $release == bullseye && $sources != downloads ]]; then
        echo "== Debian $release: the test command's installer stops, and changes nothing"
        ! in_debian 'bash tests/install_packages.sh' >"$work/install" 2>&1 ||
            { cat "$work/install" >&2; echo "the installer went on on Debian 11" >&2; exit 1; }
        grep -qF "The test suites run on Debian 12 and 13" "$work/install" ||
            { cat "$work/install" >&2; echo "the installer did not say why it stopped" >&2; exit 1; }
        [[ -z $(in_debian 'dpkg --print-foreign-architectures') ]] ||
            { echo "the installer added an architecture before it stopped" >&2; exit 1; }
    fi
    if [[ $sources == downloads ]]; then
        # Each static program, as unpacked: a bare account's report, byte for byte.
        for tarball in "$root"/root/csidl/*.tar.gz; do
            name=$(basename "$tarball" .tar.gz)
            emulator=
            [[ $name != *-aarch64 ]] || emulator=./qemu-aarch64-static
            echo "== Debian $release: $name"
            in_debian "tar -xzf $name.tar.gz && $emulator $name/bin/csidl" >"$work/report"
            diff <(sed 's|@ROOT@/home|/root|' "$top/tests/report/cases/bare_account/expected") \
                "$work/report" >&2 || { echo "$name: not a bare account's report" >&2; exit 1; }
        done
        # The .deb, where the C library is as new as its Depends asks: installed, run, its man
        # page read (with man-db, which a minimal system lacks) and removed, by README.md's own
        # commands for the .deb at hand, the question of apt's removal answered as a user does.
        # Where the C library is older, apt refuses it and says why.
        deb=$(cd "$root/root/csidl" && echo csidl_*_amd64.deb)
        version=${deb#csidl_} version=${version%-1_amd64.deb}
        # shellcheck disable=SC2016 # backquotes, as the page writes them
        install=$(grep -o '`apt-get install ./csidl_[^`]*`' "$top/README.md" | head -n 1 | tr -d '`')
        install=${install//<version>/$version}
        # shellcheck disable=SC2016
        remove=$(grep -o '`apt-get remove [^`]*`' "$top/README.md" | head -n 1 | tr -d '`')
        # shellcheck disable=SC2016
        man=$(grep -o '`man [^`]*`' "$top/README.md" | head -n 1 | tr -d '`')
        [[ $install == *" ./$deb" && -n $remove && -n $man ]] ||
            { echo "README.md's commands for the .deb ($deb) are missing: '$install' '$remove' '$man'" >&2; exit 1; }
        libc=$(in_debian "dpkg-query -W -f='\${Version}' libc6")
        echo "== Debian $release (libc6 $libc): $install"
        status=0
        in_debian "$install" >"$work/apt" 2>&1 || status=$?
        if dpkg --compare-versions "$libc" ge 2.34; then
            ((status == 0)) || { cat "$work/apt" >&2; echo "apt did not install the .deb" >&2; exit 1; }
            in_debian 'csidl' >"$work/report"
            diff <(sed 's|@ROOT@/home|/root|' "$top/tests/report/cases/bare_account/expected") \
                "$work/report" >&2 || { echo "the .deb's csidl: not a bare account's report" >&2; exit 1; }
            echo "== Debian $release: $man (man-db installed first)"
            in_debian 'apt-get update -qq && apt-get install -y -qq man-db' >"$work/man-db" 2>&1 ||
                { cat "$work/man-db" >&2; echo "man-db did not install" >&2; exit 1; }
            in_debian "$man" >"$work/man"
            if ! grep -q '^NAME' "$work/man" || ! grep -q 'CSIDL_PERSONAL' "$work/man"; then
                cat "$work/man" >&2
                echo "$man: not csidl's man page" >&2
                exit 1
            fi
            echo "== Debian $release: $remove"
            echo Y >"$work/yes"
            run_input=$work/yes in_debian "$remove" >"$work/remove" 2>&1 ||
                { cat "$work/remove" >&2; echo "$remove failed" >&2; exit 1; }
            ! in_debian 'command -v csidl' >/dev/null || { echo "$remove left csidl" >&2; exit 1; }
            echo "== Debian $release: the .deb installed, ran, showed its man page and was removed"
        else
            # In README.md's words, but for the version that this system has.
            # shellcheck disable=SC2016 # backquotes, as the page writes them
            page=$(grep -o '`csidl : Depends: [^`]*`' "$top/README.md" | tr -d '`')
            said=$(grep -F 'csidl : Depends:' "$work/apt" | sed 's/^ *//')
            echo "   apt: $said"
            [[ -n $said && ${said/ but * is / but … is } == "${page/ but * is / but … is }" ]] ||
                { cat "$work/apt" >&2; echo "apt did not refuse the .deb as README.md says: $page" >&2; exit 1; }
        fi
        echo "== Debian $release: passed"
        exit 0
    fi
    # The report that the run command built: 57 lines, the table's names in its order.
    in_debian 'build/default/csidl' >"$work/report"
    diff <(sed 's/: .*//' "$top/tests/report/cases/bare_account/expected") \
        <(sed 's/: .*//' "$work/report") >&2 || { echo "the report's rows are not the table's" >&2; exit 1; }
    echo "== Debian $release: passed"
    exit 0
fi

# --- On the host -------------------------------------------------------------------------------
(($# >= 1 && $# <= 3)) || usage
if [[ $1 == clean ]]; then
    (($# == 1)) || usage
    clean_remains
    exit 0
fi
release=$1
what=${2:-all}
sources=clone
if [[ $what == downloads ]]; then
    [[ -d ${3:-} ]] || usage
    downloads=$(cd "$3" && pwd)
    export downloads
    sources=downloads
else
    (($# <= 2)) || usage
    [[ $what == all || $what == run || $what == run-without-git || $what == distribution ]] || usage
    [[ $what != run-without-git ]] || sources=archive
fi

# The Debian mirror of this machine's own release, from its apt sources (deb822 or one-line).
host_mirror() {
    local codename
    # shellcheck source=/dev/null
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    local mirrors
    mirrors=$({
        cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk -v suite="$codename" '
            /^URIs:/ { uris = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == suite) print uris }
            /^$/ { uris = "" }'
        cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | awk -v suite="$codename" '
            $1 == "deb" { sub(/ \[[^]]*\]/, ""); if ($3 == suite) print $2 }'
    } || true)
    echo "${mirrors%%$'\n'*}"
}
mirror=$(host_mirror)
[[ -n $mirror ]] || { echo "no Debian mirror found in this machine's apt sources" >&2; exit 1; }
export mirror

# The README's commands, found by the markers that the README shows above them.
readme_command() {
    awk -v marker="$1" 'index($0, marker) == 1 { found = 1; next }
                        found && /^```sh$/ { inside = 1; next }
                        inside && /^```$/ { exit }
                        inside' "$top/README.md"
}
# Its line of what the run command needs, as a newcomer types it into a system that has none of it.
# shellcheck disable=SC2016 # backquotes, as the page writes them
prerequisites=$(grep -o 'these are `apt-get [^`]*`' "$top/README.md" | sed 's/^these are `//; s/`$//')
[[ -n $prerequisites ]] || { echo "the README's line of what the run command needs is missing" >&2; exit 1; }
commands=()
[[ $what == downloads ]] || commands+=("$prerequisites" "$(readme_command '**Run command**')")
[[ $what != all ]] || commands+=("$(readme_command '**Test command**')")
[[ $what != distribution ]] || commands+=("bash tests/packager_build.sh page g++")
for command in "${commands[@]}"; do
    [[ -n $command ]] || { echo "the README's command is missing" >&2; exit 1; }
done

clean_remains
work=$(mktemp -d "$runs_dir/csidl-$release.XXXXXX")
echo $$ >"$work/$run_mark"

# The run itself, in namespaces of its own. unshare dies with this script (its parent-death
# signal), and the namespace's first process with unshare (--kill-child), and all of the
# namespace's processes with it: nothing of the run outlives this script, whatever kills it.
setpriv --pdeathsig KILL unshare --mount --propagation private --pid --fork --kill-child \
    bash "$0" --inside "$work" "$release" "$sources" "${commands[@]}" &
namespace=$!
# A signal here goes to the run's first process, which stops the run and cleans up; this script
# then waits for it, ignoring further signals.
# shellcheck disable=SC2317 # run by the INT and TERM traps
stop_run() {
    trap '' INT TERM
    pkill -TERM -P "$namespace" 2>/dev/null || true
}
trap stop_run INT TERM
status=0
wait "$namespace" || status=$?
while kill -0 "$namespace" 2>/dev/null; do
    wait "$namespace" || status=$?
done
# What the run could not remove (killed with SIGKILL from within, say) goes now: its
# namespaces, and so its mounts, are gone.
[[ ! -d $work ]] || remove_run_dir "$work" || status=1
exit "$status"
