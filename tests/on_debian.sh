#!/usr/bin/env bash
# Runs the README's commands, exactly as the README writes them, in a fresh Debian system: a
# minbase RELEASE (bookworm, trixie, bullseye...) made by mmdebstrap or debootstrap from the
# Debian mirror that this machine's apt sources name, with only cmake, g++ and make added, and
# the sources of HEAD (git archive, not the work tree) copied in. Entered with chroot, with
# /proc, /dev, /dev/pts and a private /dev/shm mounted; everything is unmounted on the way out,
# on failure and on interrupt too, and the system is deleted only when nothing is mounted below.
# Needs root.
# Usage: on_debian.sh RELEASE [all|run]   (all: both commands, the default; run: the first)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
readonly top

usage() { echo "usage: $0 RELEASE [all|run]" >&2; exit 2; }
(($# >= 1 && $# <= 2)) || usage
release=$1
what=${2:-all}
[[ $what == all || $what == run ]] || usage
if [[ $(id -u) -ne 0 ]]; then
    echo "$0 needs root: it makes a Debian system and enters it with chroot." >&2
    exit 1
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

# The README's commands: the first two sh blocks, the run command and the test command.
readme_block() {
    awk -v want="$1" '/^```sh$/ { n++; inside = (n == want); next } /^```$/ { inside = 0 }
                      inside' "$top/README.md"
}
commands=("$(readme_block 1)")
[[ $what == run ]] || commands+=("$(readme_block 2)")
for command in "${commands[@]}"; do
    [[ -n $command ]] || { echo "the README's command is missing" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/var/tmp}/csidl-$release.XXXXXX")
root=$work/root
mounted=()

# Unmounts in reverse order, then deletes the system only where nothing is left mounted below
# it: a bound /dev is the host's own.
clean_up() {
    local status=$? i
    trap - EXIT INT TERM
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
        umount "${mounted[i]}" || umount --lazy "${mounted[i]}" || true
    done
    if awk -v root="$root" 'index($2, root) == 1 { found = 1 } END { exit !found }' /proc/mounts
    then
        echo "still mounted below $root: left in place" >&2
        exit 1
    fi
    rm -rf --one-file-system "$work"
    exit "$status"
}
trap clean_up EXIT
trap 'exit 130' INT TERM

echo "== Debian $release from $mirror into $root"
if command -v mmdebstrap >/dev/null; then
    mmdebstrap --quiet --variant=minbase --include=cmake,g++,make "$release" "$root" "$mirror"
elif command -v debootstrap >/dev/null; then
    debootstrap --variant=minbase --include=cmake,g++,make "$release" "$root" "$mirror" >/dev/null
else
    echo "neither mmdebstrap nor debootstrap is installed (Debian: apt-get install mmdebstrap)" >&2
    exit 1
fi

mkdir -p "$root/root/csidl"
git -C "$top" archive --format=tar HEAD | tar -x -C "$root/root/csidl"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
mount_in() {  # mount_in TARGET MOUNT-ARGUMENTS...
    local target=$root$1
    shift
    mount "$@" "$target"
    mounted+=("$target")
}
mount_in /proc -t proc proc
mount_in /dev --bind /dev
mount_in /dev/pts --bind /dev/pts
mount_in /dev/shm -t tmpfs -o mode=1777,nosuid,nodev tmpfs

for command in "${commands[@]}"; do
    echo "== Debian $release: $command"
    chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb CI="${CI:-}" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -euo pipefail -c "cd /root/csidl && $command"
done
echo "== Debian $release: passed"
