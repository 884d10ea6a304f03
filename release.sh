#!/usr/bin/env bash
# Builds a commit's release into one directory: the .debs and the static programs' .tar.gz,
# built with Debian's default flags and every hardening feature, the zip of the Windows program,
# their SHA256SUMS, and BUILDINFO, the record of what made them (the commit, the Debian release,
# the packages of the compilers and tools, the flags of each compile and link): what a rebuilder
# installs to get the same bytes. The same commit gives the same bytes wherever, whenever and by
# whomever it is built (tests/reproducible_test.sh). What release.sh trusts, and why:
#   - the sources are a clone of the commit, made by a git that reads no configuration but the
#     clone's own (no hooks, filters or attributes of the releaser's), in a directory of
#     release.sh's own, never the working tree (--dirty: the working tree's tracked files,
#     marked so); a symbolic link that leads out of the tree stops it;
#   - the build (release_build.sh) runs in an empty environment (PATH, HOME of its own,
#     LC_ALL=C, TZ=UTC), always, and where it cannot read the signing keys, the keyring or the
#     agent's socket, nor see release.sh's processes (its own mount and process namespaces,
#     without capabilities): the keys sign the built files afterwards, here;
#   - every tool comes from the system's PATH, whatever the caller's;
#   - the release is made in a directory of its own (mode 700) beside DIR and renamed to DIR
#     whole at the end, so that no one else can add, swap or redirect a file of it, and a
#     failure or a signal leaves DIR as it was;
#   - DIR and the directories above it belong to the releaser or to root and no one else can
#     write them (but for a sticky one, as /tmp), as ssh asks of its files.
# --rebuild builds a published release again from its commit with today's safeguards, and holds
# it to the sums that the repository keeps for it (releases/VERSION/SHA256SUMS); a signed
# release's csidl.exe is compared with its signature stripped, and the rebuilt zip, holding the
# published csidl.exe, must then be the published zip.
# Needs git, CMake 3.25, g++, dpkg-dev, file, devscripts (hardening-check),
# g++-mingw-w64-i686, musl-dev, g++-aarch64-linux-gnu, util-linux and, but for root, fakeroot.
# Usage: release.sh [--dirty] [--maintainer "NAME <ADDRESS>"] [SIGNING...] [DIR]
#        release.sh --rebuild VERSION [--published DOWNLOADS] DIR
#   --maintainer  the .debs' maintainer (or CSIDL_PACKAGE_MAINTAINER), whoever makes the
#             release: required of a release; a development build without one says so
#   SIGNING   --gpg-key KEY (or CSIDL_GPG_KEY): the OpenPGP key that signs SHA256SUMS, from the
#             keyring of GNUPGHOME or ~/.gnupg, its passphrase asked by gpg's agent on the
#             releaser's terminal, or read from the file that CSIDL_GPG_PASSPHRASE_FILE names
#             --authenticode CERT KEY (or CSIDL_AUTHENTICODE_CERT and CSIDL_AUTHENTICODE_KEY):
#             the certificate (PEM) and private key that sign csidl.exe; a key that needs a
#             password reads it from the file that CSIDL_AUTHENTICODE_PASSWORD_FILE names
#             --timestamp URL: an RFC 3161 time-stamp authority that dates the Authenticode
#             signature, so that it stays valid once the certificate expires
#   DIR       where the release goes (default: build/packages): a new directory, an empty one of
#             the releaser's that no one else can open, or one that release.sh made before (it
#             holds its mark, .csidl-release, and nothing else but the files that the mark
#             lists); anything else stops it before it builds. One release.sh at a time.
#   --dirty   build the working tree's tracked files with their uncommitted changes, with a
#             version marked so (x.y.z-dirty), which cannot pass for the release
#   DOWNLOADS a directory holding the published zip of a signed release, for its csidl.exe
set -euo pipefail
readonly clean_path=/usr/sbin:/usr/bin:/sbin:/bin
PATH=$clean_path
export PATH
umask 022  # the directories that release.sh makes above DIR, and its files, whatever the caller's
export LC_ALL=C  # names sorted, and globs expanded, in the same order whatever the caller's locale
# Functions that the caller exported would stand in for the commands they name.
for name in $(compgen -A function); do unset -f "$name"; done
die() { echo "release.sh: $*" >&2; exit 1; }
# usage [STATUS]: the options, on standard error for a mistake (2), on standard output when asked.
usage() {
    local status=${1:-2}
    {
        echo "usage: release.sh [--dirty] [--maintainer \"NAME <ADDRESS>\"] [--gpg-key KEY] [--authenticode CERT KEY] [--timestamp URL] [DIR]"
        echo "       release.sh --rebuild VERSION [--published DOWNLOADS] DIR"
    } >&$((status == 0 ? 1 : 2))
    exit "$status"
}
readonly mark=.csidl-release
source_dir=$(cd "$(dirname "$0")" && pwd -P)
readonly source_dir

dirty=OFF rebuild=no version='' published='' timestamp=''
gpg_key=${CSIDL_GPG_KEY:-} gpg_passphrase_file=${CSIDL_GPG_PASSPHRASE_FILE:-}
maintainer=${CSIDL_PACKAGE_MAINTAINER:-}
authenticode_cert=${CSIDL_AUTHENTICODE_CERT:-} authenticode_key=${CSIDL_AUTHENTICODE_KEY:-}
password_file=${CSIDL_AUTHENTICODE_PASSWORD_FILE:-}
while (($#)); do
    case $1 in
    --dirty) dirty=ON; shift ;;
    --rebuild) (($# >= 2)) || usage; rebuild=yes version=$2; shift 2 ;;
    --published) (($# >= 2)) || usage; published=$2; shift 2 ;;
    --gpg-key) (($# >= 2)) || usage; gpg_key=$2; shift 2 ;;
    --authenticode) (($# >= 3)) || usage; authenticode_cert=$2 authenticode_key=$3; shift 3 ;;
    --timestamp) (($# >= 2)) || usage; timestamp=$2; shift 2 ;;
    --maintainer) (($# >= 2)) || usage; maintainer=$2; shift 2 ;;
    -h | --help) usage 0 ;;
    -*) usage ;;
    *) break ;;
    esac
done
(($# <= 1)) || usage
if [[ $rebuild == yes ]]; then
    [[ $version =~ ^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)$ ]] ||
        die "$(printf '%q' "$version") is no version (x.y.z)"
    (($# == 1)) || die "a rebuild needs its own DIR"
    [[ $dirty == OFF ]] || die "a rebuild builds the release's commit: --dirty is none"
    [[ -z $gpg_key$authenticode_cert$authenticode_key$password_file$gpg_passphrase_file$timestamp ]] ||
        die "a rebuild signs nothing: give no key, and unset CSIDL_GPG_* and CSIDL_AUTHENTICODE_*"
    [[ -z $maintainer ]] ||
        die "a rebuild takes the maintainer that the release recorded: give none, and unset CSIDL_PACKAGE_MAINTAINER"
    [[ -z $published ]] || published=$(realpath -e -- "$published") || die "no such directory: $published"
else
    [[ -z $published ]] || usage
fi
# A name and an address, as a .deb's Maintainer field and its changelog take them.
[[ -z $maintainer || $maintainer =~ ^[^[:cntrl:]\<\>]*[^[:cntrl:][:space:]\<\>]\ \<[^[:cntrl:][:space:]\<\>@]+@[^[:cntrl:][:space:]\<\>@]+\>$ ]] ||
    die "$(printf '%q' "$maintainer") is no maintainer: give \"Name <address>\""
[[ -n $authenticode_cert && -n $authenticode_key || -z $authenticode_cert$authenticode_key ]] ||
    die "Authenticode needs both a certificate and its key"
[[ -z $timestamp || -n $authenticode_cert ]] || die "--timestamp dates an Authenticode signature: give --authenticode"
[[ -z $timestamp || $timestamp =~ ^https?://[^[:space:]]+$ ]] || die "$(printf '%q' "$timestamp") is no http(s) URL"

# DIR, and the keys, from where release.sh is run.
given=$(realpath -s -m -- "${1:-$source_dir/build/packages}")
out=$(realpath -m -- "$given")
# The keys are the releaser's own files: files of the repository are refused.
key_files=()
for file in "$authenticode_cert" "$authenticode_key" "$password_file" "$gpg_passphrase_file"; do
    [[ -n $file ]] || continue
    path=$(realpath -e -- "$file") || die "no such file: $file"
    [[ -f $path ]] || die "$file is not a file"
    [[ $path != "$source_dir"/* ]] || die "$file is in the repository: signing keys are the releaser's, never the repository's"
    key_files+=("$path")
done

# Git reads nothing of the releaser's: no system or user configuration, no hooks, no
# attributes, filters or line-end conversions but the commit's own.
git_clean() {
    /usr/bin/env -i PATH="$clean_path" HOME=/nonexistent LC_ALL=C TZ=UTC GIT_CONFIG_NOSYSTEM=1 \
        GIT_CONFIG_GLOBAL=/dev/null /usr/bin/git -c core.hooksPath=/dev/null -c core.fsmonitor=false \
        -c core.autocrlf=false "$@"
}
cd "$source_dir"
[[ $(git_clean rev-parse --show-toplevel 2>/dev/null) == "$source_dir" ]] ||
    die "$source_dir is not a git work tree: a release is built from a commit"
sums='' published_buildinfo='' signed_release=no
if [[ $rebuild == yes ]]; then
    # The sums as committed, each package of the release named.
    git_clean cat-file -e "HEAD:releases/$version/SHA256SUMS" 2>/dev/null ||
        die "the repository keeps no sums of $version (releases/$version/SHA256SUMS)"
    sums=$(git_clean show "HEAD:releases/$version/SHA256SUMS")
    [[ -z $(git_clean status --porcelain -- "releases/$version") ]] ||
        die "releases/$version differs from the commit's: commit it, or check it out again"
    if git_clean cat-file -e "HEAD:releases/$version/BUILDINFO" 2>/dev/null; then
        published_buildinfo=$(git_clean show "HEAD:releases/$version/BUILDINFO")
        grep -qx 'Authenticode-Signed: yes' <<<"$published_buildinfo" && signed_release=yes
        maintainer=$(sed -n 's/^Maintainer: //p' <<<"$published_buildinfo")
    fi
    [[ $signed_release == no || -n $published ]] ||
        die "$version's csidl.exe is signed: give its published zip (--published DOWNLOADS) to compare it"
    commit=$(git_clean log -1 --format=%H -G"^## \\[${version//./\\.}] - [0-9-]*[ 	]*\$" -- CHANGELOG.md)
    [[ -n $commit ]] || die "no commit dated the section of $version"
else
    commit=$(git_clean rev-parse HEAD)
    if [[ -n $(git_clean status --porcelain --untracked-files=no) && $dirty == OFF ]]; then
        die "uncommitted changes to tracked files: commit them, or give --dirty for a build marked as not the commit's"
    fi
fi
signing_time=$(git_clean show -s --format=%ct "$commit")
if [[ -n $authenticode_cert ]]; then
    # csidl.exe is signed at the commit's time, which must lie within the certificate's life.
    dates=$(openssl x509 -noout -startdate -enddate -in "$authenticode_cert") ||
        die "$authenticode_cert is no PEM certificate"
    valid_from=$(date -d "$(sed -n 's/^notBefore=//p' <<<"$dates")" +%s)
    valid_to=$(date -d "$(sed -n 's/^notAfter=//p' <<<"$dates")" +%s)
    ((signing_time >= valid_from && signing_time <= valid_to)) ||
        die "the signing time, the commit's ($(date -u -d "@$signing_time" '+%F %T UTC')), lies outside the certificate's life ($(date -u -d "@$valid_from" +%F) to $(date -u -d "@$valid_to" +%F))"
fi

# DIR, where it leads, and the directories above it: the releaser's or root's, and
# writable by no one else but where sticky (as /tmp, where no one else can rename or remove it).
[[ $out != / ]] || die "/ is no release directory"
me=$(id -u)
trusted() {  # trusted DIR: nothing but the releaser and root can change what DIR holds
    local owner mode
    read -r owner mode < <(stat -c '%u %a' -- "$1")
    [[ $owner == "$me" || $owner == 0 ]] || { echo "$1 belongs to another user ($owner)"; return 1; }
    ((0$mode & 01000 || !(0$mode & 022))) || { echo "$1 can be written by others (mode $mode)"; return 1; }
}
parent=$(dirname -- "$out")
missing=()  # the directories above DIR that do not exist yet, made by release.sh
while [[ ! -e $parent && ! -L $parent ]]; do missing=("$parent" "${missing[@]}"); parent=$(dirname -- "$parent"); done
[[ -d $parent ]] || die "$parent is not a directory"
# A link on the way is followed only where the releaser or root made it (as the kernel's
# protected_symlinks asks in a sticky directory).
link=$given
while [[ $link != / ]]; do
    if [[ -L $link ]]; then
        owner=$(stat -c %u -- "$link")
        [[ $owner == "$me" || $owner == 0 ]] ||
            die "$link is a link of another user's ($owner): a release is made only where no one else can change it"
    fi
    link=$(dirname -- "$link")
done
above=$parent
while :; do
    reason=$(trusted "$above") || die "$reason: a release is made only where no one else can change it"
    [[ $above == / ]] && break
    above=$(dirname -- "$above")
done

# Names that release.sh writes: its packages, BUILDINFO, the sums and their signature.
written_name='^(csidl[-_][A-Za-z0-9][A-Za-z0-9.+~_-]*\.(deb|tar\.gz|zip)|BUILDINFO|SHA256SUMS|SHA256SUMS\.asc)$'
# A failure or a signal leaves DIR as it was: what release.sh made goes.
private='' child='' made_out=no
cleanup() {
    local status=$?
    trap - EXIT HUP INT TERM
    [[ -z $child ]] || { kill -TERM "$child" 2>/dev/null; wait "$child" 2>/dev/null; } || true
    [[ -z $private ]] || rm -rf -- "$private"
    if [[ $status -ne 0 && $made_out == yes ]]; then
        rmdir -- "$out" 2>/dev/null || true
        local i
        for ((i = ${#missing[@]} - 1; i >= 0; i--)); do rmdir -- "${missing[i]}" 2>/dev/null || true; done
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
old=no
if [[ -e $out || -L $out ]]; then
    [[ -d $out && ! -L $out ]] || die "$out is not a directory"
    listed=()
    if [[ -e $out/$mark || -L $out/$mark ]]; then
        [[ -f $out/$mark && ! -L $out/$mark ]] || die "$out/$mark is not release.sh's mark: nothing was changed"
        # Each name ended by a NUL, the last one too.
        [[ ! -s $out/$mark || $(tail -c 1 "$out/$mark" | od -An -tx1) == " 00" ]] ||
            die "$out/$mark is not release.sh's mark: nothing was changed"
        while IFS= read -r -d '' name; do
            [[ $name =~ $written_name ]] ||
                die "$out/$mark lists $(printf '%q' "$name"), which release.sh never writes: nothing was changed"
            listed+=("$name")
        done <"$out/$mark"
        old=yes
    fi
    while IFS= read -r -d '' entry; do
        name=${entry#"$out"/}
        [[ $old == yes ]] || die "$out is not empty and release.sh did not make it: name a new or empty directory"
        [[ $name == "$mark" ]] && continue
        found=no
        for known in "${listed[@]}"; do [[ $name == "$known" ]] && found=yes; done
        [[ $found == yes && -f $entry && ! -L $entry ]] ||
            die "$out holds $(printf '%q' "$name"), which release.sh did not make: nothing was changed"
    done < <(find "$out" -mindepth 1 -maxdepth 1 -print0)
    read -r owner mode < <(stat -c '%u %a' -- "$out")
    [[ $owner == "$me" ]] || die "$out belongs to another user ($owner): name a directory of your own"
    ((!(0$mode & 077))) ||
        die "others can open $out (mode $mode), and so hold its lock: chmod 700 it, or name a new directory"
    exec 9<"$out"
    flock -n 9 || die "another release.sh is writing into $out"
else
    ((${#missing[@]} == 0)) || mkdir -p -- "${missing[-1]}" || die "cannot make ${missing[-1]}"
    mkdir -m 700 -- "$out" 2>/dev/null || die "$out was made by another while release.sh looked: nothing was changed"
    made_out=yes
    exec 9<"$out"
    flock -n 9 || die "another release.sh is writing into $out"
fi

# The release's own directory, beside DIR so that it can be renamed to DIR.
private=$(mktemp -d -p "$(dirname -- "$out")" .csidl-release.XXXXXXXX)
mkdir -m 700 "$private/home" "$private/new"
work=$private/work
tree=$work/csidl

mkdir "$work"
git_clean clone -q --shared --no-checkout -- "$source_dir" "$tree"
git_clean -C "$tree" checkout -q --detach "$commit"
if [[ $dirty == ON ]]; then
    git_clean ls-files -z --deleted | (cd "$tree" && xargs -0 -r rm -f --)
    git_clean ls-files -z --cached | tar --null --ignore-failed-read -T - -cf - 2>/dev/null |
        tar -xf - -C "$tree"
fi
while IFS= read -r -d '' link; do
    target=$(realpath -m -- "$link")
    [[ $target == "$tree" || $target == "$tree"/* ]] ||
        die "${link#"$tree"/} is a symbolic link out of the tree ($(readlink -- "$link")): a release holds only the commit's files"
done < <(find "$tree" -path "$tree/.git" -prune -o -type l -print0)

# Where the build cannot reach the keys: the key files and gpg's directories (its keyring and
# its agent's sockets) lie under empty mounts, in mount and process namespaces of its own
# (a user namespace for a releaser who is not root), where it holds no capability to undo them.
hidden=("${key_files[@]}")
for dir in "${GNUPGHOME:-}" "${HOME:+$HOME/.gnupg}" "$(getent passwd "$me" | cut -d: -f6)/.gnupg" \
    "$(gpgconf --list-dirs homedir 2>/dev/null)" "$(gpgconf --list-dirs socketdir 2>/dev/null)"; do
    [[ -n $dir && -d $dir ]] && hidden+=("$(realpath -e -- "$dir")")
done
# The mounts must not reach the releaser's namespace: private, or where private cannot be set (a
# chroot, whose / is no mount point) as they are, if none is shared.
namespaces=(unshare --mount --pid --fork --kill-child --mount-proc --propagation private)
if ! unshare --mount --propagation private /bin/true 2>/dev/null && ! grep -q ' shared:' /proc/self/mountinfo; then
    namespaces=(unshare --mount --pid --fork --kill-child --mount-proc --propagation unchanged)
fi
((me == 0)) || namespaces+=(--user --map-root-user)  # mount(8) mounts for root alone
# shellcheck disable=SC2016 # expanded by the shell inside the namespaces
hide='while [[ $1 != -- ]]; do
        if [[ -d $1 ]]; then mount -t tmpfs -o ro,mode=700,size=4k none "$1"; else mount --bind /dev/null "$1"; fi || exit 1
        shift
    done
    shift
    exec setpriv --no-new-privs --bounding-set=-all --inh-caps=-all "$@"'
if ! "${namespaces[@]}" /bin/true 2>/dev/null; then
    [[ ${#key_files[@]} -eq 0 && -z $gpg_key ]] ||
        die "cannot hide the keys from the build here (no mount namespace: $(unshare --version | head -n 1)): release without keys"
    # shellcheck disable=SC2016 # expanded by the shell that runs it
    namespaces=() hide='while [[ $1 != -- ]]; do shift; done; shift; exec "$@"'
fi
isolated() {  # isolated ARG...: release_build.sh ARG... out of the keys' reach, in an empty environment
    /usr/bin/env -i PATH="$clean_path" HOME="$private/home" LC_ALL=C TZ=UTC GIT_CONFIG_NOSYSTEM=1 \
        GIT_CONFIG_GLOBAL=/dev/null "${namespaces[@]}" /bin/bash -c "$hide" hide "${hidden[@]}" -- \
        /bin/bash "$source_dir/release_build.sh" "$@" &
    child=$!
    wait "$child"
    child=
}

isolated build "$tree" "$dirty" "$maintainer" "$version"
exe=$tree/build/release-windows-x86/csidl.exe
signed=no
if [[ -n $authenticode_cert ]]; then
    # Signed offline at the commit's time, so that the same key gives the same bytes.
    signing=(osslsigncode sign -certs "$authenticode_cert" -key "$authenticode_key" -n csidl -h sha256
             -time "$signing_time")
    [[ -z $password_file ]] || signing+=(-readpass "$password_file")
    [[ -z $timestamp ]] || signing+=(-ts "$timestamp")
    "${signing[@]}" -in "$exe" -out "$work/signed.exe" >"$work/signing.log" 2>&1 ||
        die "signing csidl.exe failed (osslsigncode): $(grep -iv 'pass' "$work/signing.log" | tail -n 3)"
    cp "$work/signed.exe" "$exe"
    signed=yes
elif [[ $signed_release == yes ]]; then
    # The published csidl.exe, without its signature, is the rebuilt one; the rebuilt zip holds it.
    zip=$(sed -n 's/^[0-9a-f]\{64\}  \(csidl-.*-win32\.zip\)$/\1/p' <<<"$sums")
    [[ -n $zip && -f $published/$zip ]] || die "$published holds no $zip, the published zip of $version"
    (cd "$published" && sha256sum -c --quiet - <<<"$(grep -F "  $zip" <<<"$sums")") ||
        die "$published/$zip is not the published zip of $version"
    mkdir "$work/published"
    (cd "$work/published" && cmake -E tar xf "$published/$zip")
    published_exe=$(find "$work/published" -name csidl.exe -type f)
    [[ -n $published_exe ]] || die "$published/$zip holds no csidl.exe"
    osslsigncode remove-signature -in "$published_exe" -out "$work/stripped.exe" >/dev/null ||
        die "$zip's csidl.exe carries no signature to strip"
    cmp -s "$work/stripped.exe" "$exe" || die "the rebuilt csidl.exe is not the published one without its signature"
    echo "csidl.exe, its signature stripped: OK"
    cp "$published_exe" "$exe"
    signed=yes
fi
isolated pack "$tree" "$private/new" "$dirty" "$signed"

cd "$private/new"
sha256sum -- *.deb *.tar.gz *.zip BUILDINFO >SHA256SUMS
if [[ -n $gpg_key ]]; then
    signing=(gpg --batch --quiet --local-user "$gpg_key" --armor --detach-sign)
    [[ -z $gpg_passphrase_file ]] || signing+=(--pinentry-mode loopback --passphrase-file "$gpg_passphrase_file")
    "${signing[@]}" --output SHA256SUMS.asc SHA256SUMS 2>"$work/gpg.log" ||
        die "signing SHA256SUMS failed (gpg): $(grep -iv 'passphrase' "$work/gpg.log" | tail -n 3)"
fi
find . -mindepth 1 -maxdepth 1 -type f -printf '%f\0' | sort -z >"$work/mark"
mv -- "$work/mark" "$mark"
if [[ $rebuild == yes ]]; then
    # The sums name every package of the release, and nothing that the rebuild lacks.
    names=$(sed -n 's/^[0-9a-f]\{64\}  \(.*\)$/\1/p' <<<"$sums" | sort)
    [[ $(wc -l <<<"$sums") -eq $(grep -c . <<<"$names") ]] || die "releases/$version/SHA256SUMS holds lines that are no sums"
    expected=$(printf '%s\n' *.deb *.tar.gz *.zip | sort)
    [[ -n $published_buildinfo ]] && expected=$(printf '%s\nBUILDINFO\n' "$expected" | sort)
    [[ $names == "$expected" ]] ||
        die "releases/$version/SHA256SUMS names $(tr '\n' ' ' <<<"$names")but the release is $(tr '\n' ' ' <<<"$expected")"
fi

# DIR, whole at once: a release that release.sh made before is moved aside, and goes once the
# new one is in place.
cd /
if [[ $old == yes ]]; then
    mv -T -- "$out" "$private/old" || die "cannot move the release in $out aside: nothing was changed"
    mv -T -- "$private/new" "$out" || { mv -T -- "$private/old" "$out"; die "cannot rename the release to $out: nothing was changed"; }
else
    mv -T -- "$private/new" "$out" || die "cannot rename the release to $out"
fi
made_out=no
echo "$out:"
cat "$out/SHA256SUMS"
if [[ $rebuild == yes ]]; then
    echo "Against the published sums of $version:"
    (cd "$out" && sha256sum -c - <<<"$sums") || die "the rebuild of $version differs from the published packages"
fi
