#!/usr/bin/env bash
# Builds a commit's release into one directory: the .debs and the static programs' .tar.gz,
# built with Debian's default flags and every hardening feature, the zip of the Windows program,
# their SHA256SUMS, and BUILDINFO, the record of what made them (the commit, the Debian release,
# the packages of the compilers and tools, the flags of each compile and link): what a rebuilder
# installs to get the same bytes. The same commit gives the same bytes wherever, whenever and by
# whomever it is built (tests/reproducible_test.sh). What release.sh trusts, and why:
#   - the sources are a clone of the commit that git copied object by object and checked (a
#     repository whose objects were changed in place is no source), made by a git that reads no
#     configuration but the clone's own; no git command runs in the releaser's repository but to
#     read the commit's id and objects, so its own configuration, filters and hooks never run
#     (--dirty: the commit's files as they stand in the working tree, marked so); a symbolic
#     link that leads out of the tree stops it;
#   - the build (release_build.sh, from this tree, copied) is confined by bubblewrap: a
#     read-only system (/usr, the few files of /etc that the tools read, dpkg's database), a
#     private /dev, /proc and /tmp, and its own work tree, the only place it can write; no home,
#     no /run, no repository, no DIR; new user, pid, IPC, UTS, cgroup and network namespaces, a
#     session of its own (no terminal), no descriptor but its standard input (/dev/null) and a
#     pipe for its output, an environment of its own, and for a root releaser the user nobody
#     outside as well as inside. It dies with release.sh. Only the files that BUILDINFO lists
#     leave it, into a directory that it never saw; anything else it made stops the release;
#   - release.sh is read whole before it runs (everything is in functions; the last line calls
#     them), so that a change to this file while it runs changes nothing of this run;
#   - every tool comes from the system's PATH, whatever the caller's, and the signing tools by
#     their full path; every path given is made absolute first, against where release.sh is run;
#   - the keys sign here, after the build, and each signature is checked as a user checks it
#     (gpgv against the key's public part, osslsigncode verify against the certificate and the
#     time-stamp authority's) before the release is made; a certificate that is not valid now
#     and at the commit's time stops the release before it builds;
#   - the release is made in a directory of its own (mode 700) beside DIR and takes DIR's place
#     in one exchange (renameat2), so that no one else can add, swap or redirect a file of it,
#     and DIR holds the earlier release or the new one, whatever stops release.sh;
#   - DIR and the directories above it belong to the releaser or to root and no one else can
#     write them (but for a sticky one, as /tmp), as ssh asks of its files, and none is a link.
# --rebuild builds a published release again from its commit with today's safeguards, and holds
# it to the sums that the repository keeps for it (releases/VERSION/SHA256SUMS); a signed
# release's csidl.exe is compared with its signature stripped, and the rebuilt zip, holding the
# published csidl.exe, must then be the published zip.
# Needs git, CMake 3.25, g++, dpkg-dev, file, devscripts (hardening-check), bubblewrap, perl,
# g++-mingw-w64-i686, musl-dev, g++-aarch64-linux-gnu, util-linux and fakeroot.
set -euo pipefail
readonly clean_path=/usr/sbin:/usr/bin:/sbin:/bin
PATH=$clean_path
export PATH
umask 022  # the directories that release.sh makes above DIR, and its files, whatever the caller's
export LC_ALL=C  # names sorted, and globs expanded, in the same order whatever the caller's locale
# Functions that the caller exported would stand in for the commands they name.
for name in $(compgen -A function); do unset -f "$name"; done
readonly mark=.csidl-release
# Names that release.sh writes: its packages, BUILDINFO, the sums and their signature.
readonly written_name='^(csidl[-_][A-Za-z0-9][A-Za-z0-9.+~_-]*\.(deb|tar\.gz|zip)|BUILDINFO|SHA256SUMS|SHA256SUMS\.asc)$'
# The user that builds for a root releaser: no one's files but its work tree's.
readonly builder=65534

die() { echo "release.sh: $*" >&2; exit 1; }

usage() {  # usage [STATUS]: the options, on standard error for a mistake (2), on standard output when asked
    local status=${1:-2}
    cat >&$((status == 0 ? 1 : 2)) <<'EOF'
usage: release.sh [--dirty] [--maintainer "NAME <ADDRESS>"] [--gpg-key KEY]
                  [--authenticode CERT KEY] [--timestamp URL [--timestamp-ca FILE]] [DIR]
       release.sh --rebuild VERSION [--published DOWNLOADS] DIR
  DIR              where the release goes (default: build/packages): a new directory, an empty
                   one of the releaser's that no one else can open, or one that release.sh made
  --maintainer     the .debs' maintainer, "Name <address>" (or CSIDL_PACKAGE_MAINTAINER):
                   required of a release; a development build without one says so
  --gpg-key KEY    sign SHA256SUMS with this OpenPGP key of GNUPGHOME's keyring (or
                   CSIDL_GPG_KEY; its passphrase from the file CSIDL_GPG_PASSPHRASE_FILE names)
  --authenticode CERT KEY
                   sign csidl.exe with this PEM certificate and key (or CSIDL_AUTHENTICODE_CERT
                   and CSIDL_AUTHENTICODE_KEY; a password from CSIDL_AUTHENTICODE_PASSWORD_FILE)
  --timestamp URL  have this RFC 3161 time-stamp authority date the Authenticode signature
  --timestamp-ca FILE
                   the certificate (PEM) that the authority's must lead to (default: the
                   system's, /etc/ssl/certs/ca-certificates.crt)
  --dirty          build the commit's files as they stand in the working tree, as x.y.z-dirty
  --rebuild VERSION
                   build the published VERSION again from its commit, and compare it with the
                   sums that the repository keeps (releases/VERSION/SHA256SUMS)
  --published DOWNLOADS
                   the directory that holds a signed release's published zip, for its csidl.exe
  -h, --help       this text
EOF
    exit "$status"
}

# Git reads nothing of the releaser's: no system or user configuration, no hooks, no
# attributes, filters or line-end conversions but the commit's own.
git_clean() {
    /usr/bin/env -i PATH="$clean_path" HOME=/nonexistent LC_ALL=C TZ=UTC GIT_CONFIG_NOSYSTEM=1 \
        GIT_CONFIG_GLOBAL=/dev/null /usr/bin/git -c core.hooksPath=/dev/null -c core.fsmonitor=false \
        -c core.autocrlf=false "$@"
}

# absolute PATH: PATH against the folder release.sh was started in, links and all as given.
absolute() { [[ -z $1 ]] || realpath -s -m -- "$1"; }

parse_options() {
    dirty=OFF rebuild=no version='' published='' timestamp='' timestamp_ca=''
    gpg_key=${CSIDL_GPG_KEY:-} gpg_passphrase_file=${CSIDL_GPG_PASSPHRASE_FILE:-}
    maintainer=${CSIDL_PACKAGE_MAINTAINER:-}
    authenticode_cert=${CSIDL_AUTHENTICODE_CERT:-} authenticode_key=${CSIDL_AUTHENTICODE_KEY:-}
    password_file=${CSIDL_AUTHENTICODE_PASSWORD_FILE:-}
    local needs
    while (($#)); do
        needs=2
        case $1 in
        --dirty) dirty=ON needs=1 ;;
        --authenticode) needs=3 ;;
        --rebuild | --published | --gpg-key | --timestamp | --timestamp-ca | --maintainer) ;;
        -h | --help) usage 0 ;;
        --) shift; break ;;
        -*) echo "release.sh: unknown option $(printf '%q' "$1")" >&2; usage ;;
        *) break ;;
        esac
        (($# >= needs)) || { echo "release.sh: $1 needs $((needs - 1)) argument(s)" >&2; usage; }
        case $1 in
        --rebuild) rebuild=yes version=$2 ;;
        --published) published=$2 ;;
        --gpg-key) gpg_key=$2 ;;
        --authenticode) authenticode_cert=$2 authenticode_key=$3 ;;
        --timestamp) timestamp=$2 ;;
        --timestamp-ca) timestamp_ca=$2 ;;
        --maintainer) maintainer=$2 ;;
        esac
        shift "$needs"
    done
    (($# <= 1)) || { echo "release.sh: one DIR at most, not $#" >&2; usage; }
    dir_given=$#
    given=${1:-$source_dir/build/packages}
    # Every path now, before any cd: what the releaser named from where they stand.
    given=$(absolute "$given") published=$(absolute "$published") timestamp_ca=$(absolute "$timestamp_ca")
    authenticode_cert=$(absolute "$authenticode_cert") authenticode_key=$(absolute "$authenticode_key")
    password_file=$(absolute "$password_file") gpg_passphrase_file=$(absolute "$gpg_passphrase_file")
    [[ -z ${GNUPGHOME:-} ]] || { GNUPGHOME=$(absolute "$GNUPGHOME"); export GNUPGHOME; }
}

check_options() {
    if [[ $rebuild == yes ]]; then
        [[ $version =~ ^(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)$ ]] ||
            die "$(printf '%q' "$version") is no version (x.y.z)"
        ((dir_given)) || die "a rebuild needs its own DIR"
        [[ $dirty == OFF ]] || die "a rebuild builds the release's commit: --dirty is none"
        [[ -z $gpg_key$authenticode_cert$authenticode_key$password_file$gpg_passphrase_file$timestamp ]] ||
            die "a rebuild signs nothing: give no key, and unset CSIDL_GPG_* and CSIDL_AUTHENTICODE_*"
        [[ -z $maintainer ]] ||
            die "a rebuild takes the maintainer that the release recorded: give none, and unset CSIDL_PACKAGE_MAINTAINER"
        [[ -z $published || -d $published ]] || die "no such directory: $published"
    else
        [[ -z $published ]] || die "--published goes with --rebuild"
    fi
    # A name and an address, as a .deb's Maintainer field and its changelog take them.
    [[ -z $maintainer || $maintainer =~ ^[^[:cntrl:]\<\>]*[^[:cntrl:][:space:]\<\>]\ \<[^[:cntrl:][:space:]\<\>@]+@[^[:cntrl:][:space:]\<\>@]+\>$ ]] ||
        die "$(printf '%q' "$maintainer") is no maintainer: give \"Name <address>\""
    [[ -n $authenticode_cert && -n $authenticode_key || -z $authenticode_cert$authenticode_key ]] ||
        die "Authenticode needs both a certificate and its key"
    [[ -z $timestamp || -n $authenticode_cert ]] || die "--timestamp dates an Authenticode signature: give --authenticode"
    [[ -z $timestamp_ca || -n $timestamp ]] || die "--timestamp-ca goes with --timestamp"
    [[ -z $timestamp || $timestamp =~ ^https?://[^[:space:]]+$ ]] || die "$(printf '%q' "$timestamp") is no http(s) URL"
    [[ -n $timestamp_ca || -z $timestamp ]] || timestamp_ca=/etc/ssl/certs/ca-certificates.crt
    # The keys are the releaser's own files: files of the repository are refused.
    local file path
    for file in "$authenticode_cert" "$authenticode_key" "$password_file" "$gpg_passphrase_file" "$timestamp_ca"; do
        [[ -n $file ]] || continue
        path=$(realpath -e -- "$file") || die "no such file: $file"
        [[ -f $path ]] || die "$file is not a file"
        [[ $path != "$source_dir"/* ]] || die "$file is in the repository: signing keys are the releaser's, never the repository's"
    done
}

# The releaser's repository: theirs, and read for the commit's id alone.
check_repository() {
    local owner
    owner=$(stat -c %u -- "$source_dir")
    [[ $owner == "$me" ]] ||
        die "$source_dir belongs to another user ($owner): release from a checkout of your own"
    [[ $(git_clean -C "$source_dir" rev-parse --show-toplevel 2>/dev/null) == "$source_dir" ]] ||
        die "$source_dir is not a git work tree: a release is built from a commit"
    head=$(git_clean -C "$source_dir" rev-parse --verify -q 'HEAD^{commit}') || die "$source_dir has no commit"
}

# DIR, and the directories above it: the releaser's or root's, writable by no one else but where
# sticky (as /tmp, where no one else can rename or remove what is not theirs), and no link on the
# way. Directories above DIR that are missing are made one at a time, each new, so that no one
# else's can stand in for one.
trusted() {  # trusted DIR: nothing but the releaser and root can change what DIR holds
    local owner mode
    read -r owner mode < <(stat -c '%u %a' -- "$1")
    [[ $owner == "$me" || $owner == 0 ]] || { echo "$1 belongs to another user ($owner)"; return 1; }
    ((0$mode & 01000 || !(0$mode & 022))) || { echo "$1 can be written by others (mode $mode)"; return 1; }
}
take_dir() {
    out=$given
    [[ $out != / ]] || die "/ is no release directory"
    local path='' part reason
    local -a parts missing=()
    IFS=/ read -r -a parts <<<"${out#/}"
    for part in "${parts[@]}"; do
        path=$path/$part
        [[ ! -L $path ]] ||
            die "$path is a symbolic link: a release is made only on a path without links (name where it leads)"
        [[ -e $path ]] || missing+=("$path")
        [[ ${#missing[@]} -gt 0 || $path == "$out" || -d $path ]] || die "$path is not a directory"
    done
    local above=${missing[0]:-$out}
    above=$(dirname -- "$above")
    while :; do
        reason=$(trusted "$above") || die "$reason: a release is made only where no one else can change it"
        [[ $above == / ]] && break
        above=$(dirname -- "$above")
    done
    old=no
    if ((${#missing[@]} == 0)); then
        check_old_release
    else
        for path in "${missing[@]}"; do
            if [[ $path == "$out" ]]; then mkdir -m 700 -- "$path"; else mkdir -m 755 -- "$path"; fi 2>/dev/null ||
                die "$path was made by another while release.sh looked: nothing was changed"
            made+=("$path")
        done
    fi
    exec 9<"$out"
    flock -n 9 || die "another release.sh is writing into $out"
}
# An existing DIR: empty and the releaser's, or a release that release.sh made, and nothing else.
check_old_release() {
    local -a listed=()
    local name entry found known owner mode
    [[ -d $out ]] || die "$out is not a directory"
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
}

# A failure or a signal leaves DIR as it was: what release.sh made goes, and only that.
# shellcheck disable=SC2317 # run by the EXIT trap
cleanup() {
    local status=$? i
    trap - EXIT HUP INT TERM
    [[ -z $child ]] || { kill -TERM "$child" 2>/dev/null; wait "$child" 2>/dev/null; } || true
    [[ -z $private ]] || rm -rf --one-file-system -- "$private"
    [[ -z $build_dir ]] || rm -rf --one-file-system -- "$build_dir"
    if [[ $status -ne 0 ]]; then
        for ((i = ${#made[@]} - 1; i >= 0; i--)); do rmdir -- "${made[i]}" 2>/dev/null || true; done
    fi
    exit "$status"
}

# The sources: a clone that git copies and checks object by object, never the releaser's objects
# as they lie; the commit's, or for --dirty, its files as the working tree has them.
clone_sources() {
    git_clean -c transfer.fsckObjects=true clone -q --no-local --no-checkout -- "$source_dir" "$tree" 2>"$private/git.log" ||
        die "cloning $source_dir failed: $(tail -n 3 "$private/git.log")"
    git_clean -C "$tree" cat-file -e "$head^{commit}" 2>/dev/null ||
        git_clean -C "$tree" fetch -q origin "$head" 2>>"$private/git.log" ||
        die "the clone of $source_dir lacks the commit $head"
    sums='' published_buildinfo='' signed_release=no
    if [[ $rebuild == yes ]]; then
        # The sums as committed, each package of the release named.
        git_clean -C "$tree" cat-file -e "$head:releases/$version/SHA256SUMS" 2>/dev/null ||
            die "the repository keeps no sums of $version (releases/$version/SHA256SUMS)"
        sums=$(git_clean -C "$tree" show "$head:releases/$version/SHA256SUMS")
        [[ -z $(changed_files "$head" "releases/$version") ]] ||
            die "releases/$version differs from the commit's: commit it, or check it out again"
        if git_clean -C "$tree" cat-file -e "$head:releases/$version/BUILDINFO" 2>/dev/null; then
            published_buildinfo=$(git_clean -C "$tree" show "$head:releases/$version/BUILDINFO")
            grep -qx 'Authenticode-Signed: yes' <<<"$published_buildinfo" && signed_release=yes
            maintainer=$(sed -n 's/^Maintainer: //p' <<<"$published_buildinfo")
        fi
        [[ $signed_release == no || -n $published ]] ||
            die "$version's csidl.exe is signed: give its published zip (--published DOWNLOADS) to compare it"
        commit=$(git_clean -C "$tree" log -1 --format=%H -G"^## \\[${version//./\\.}] - [0-9-]*[ 	]*\$" "$head" -- CHANGELOG.md)
        [[ -n $commit ]] || die "no commit dated the section of $version"
    else
        commit=$head
    fi
    git_clean -C "$tree" fsck --no-progress --no-dangling "$commit" >"$private/git.log" 2>&1 ||
        die "the repository's objects are not what their names say (git fsck): $(tail -n 3 "$private/git.log")"
    git_clean -C "$tree" checkout -q --detach "$commit"
    if [[ $rebuild == no && $dirty == OFF && -n $(changed_files "$commit" .) ]]; then
        die "uncommitted changes to tracked files ($(changed_files "$commit" . | head -n 3 | tr '\n' ' ')): commit them, or give --dirty for a build marked as not the commit's"
    fi
    if [[ $dirty == ON ]]; then
        local file
        while IFS= read -r -d '' file; do
            if [[ -e $source_dir/$file || -L $source_dir/$file ]]; then
                rm -f -- "$tree/$file"
                cp -P -p -- "$source_dir/$file" "$tree/$file"
            else
                rm -f -- "$tree/$file"
            fi
        done < <(git_clean -C "$tree" ls-tree -r -z --name-only "$commit")
    fi
    local link target
    while IFS= read -r -d '' link; do
        target=$(realpath -m -- "$link")
        [[ $target == "$tree" || $target == "$tree"/* ]] ||
            die "${link#"$tree"/} is a symbolic link out of the tree ($(readlink -- "$link")): a release holds only the commit's files"
    done < <(find "$tree" -path "$tree/.git" -prune -o -type l -print0)
}
# changed_files COMMIT PATH: the files of COMMIT under PATH that the releaser's working tree holds
# otherwise (other bytes, mode or link, or none), and those it holds there that COMMIT does not.
# Compared file by file, so that no configuration of the releaser's repository runs.
changed_files() {
    local entry mode object file mine executable
    while IFS= read -r -d '' entry; do
        file=${entry#*$'\t'} mode=${entry%% *} object=${entry%%$'\t'*} object=${object##* }
        mine=$source_dir/$file
        if [[ $mode == 120000 ]]; then
            [[ -L $mine && $(readlink -- "$mine") == "$(git_clean -C "$tree" cat-file blob "$object")" ]] || echo "$file"
            continue
        fi
        executable=100644
        [[ ! -x $mine ]] || executable=100755
        if [[ -L $mine || ! -f $mine || $mode != "$executable" ]] ||
            ! git_clean -C "$tree" cat-file blob "$object" | cmp -s -- - "$mine"; then
            echo "$file"
        fi
    done < <(git_clean -C "$tree" ls-tree -r -z "$1" -- "$2")
    [[ $2 != . ]] || return 0
    while IFS= read -r -d '' file; do
        git_clean -C "$tree" cat-file -e "$1:${file#"$source_dir"/}" 2>/dev/null || echo "${file#"$source_dir"/}"
    done < <(find "$source_dir/$2" -type f -print0 2>/dev/null)
}

# The build's view of the system, read-only: /usr and the links to it, what the tools read of
# /etc (the loader's cache, the alternatives that name fakeroot and compilers, dpkg's
# configuration and vendor, the system's name, the names of users and groups) and dpkg's
# database (dpkg-shlibdeps, and the packages that BUILDINFO names); a /dev, /proc and /tmp of its
# own, the first two read-only (no /dev/shm to write). No home, no /run, nothing else of /var.
sandbox_view() {
    local name
    view=(--ro-bind /usr /usr)
    for name in bin sbin lib lib32 lib64 libx32; do
        if [[ -L /$name ]]; then
            view+=(--symlink "$(readlink -- "/$name")" "/$name")
        elif [[ -d /$name ]]; then
            view+=(--ro-bind "/$name" "/$name")
        fi
    done
    for name in alternatives dpkg ld.so.cache ld.so.conf ld.so.conf.d os-release debian_version passwd group; do
        view+=(--ro-bind-try "/etc/$name" "/etc/$name")
    done
    view+=(--ro-bind /var/lib/dpkg /var/lib/dpkg --dev /dev --remount-ro /dev --proc /proc --tmpfs /tmp)
}
# own_tree UID: the work tree becomes UID's, the builder's for a step of the build and the
# releaser's again before release.sh reads or writes in it (a root releaser's build is nobody's).
own_tree() {
    ((me == 0)) || return 0
    chown -R -h "$1:$1" -- "$work"
    chmod 700 -- "$work"
}
# sandbox STEP ARG...: release_build.sh STEP ARG... confined, with nothing of release.sh's: no
# variable (even bubblewrap's own process, the sandbox's first, has none), no descriptor but a
# pipe for its output, which is printed here without the terminal's control bytes, and no path
# of the system's in sight (bubblewrap reads its options from a file, so that its command line
# names none).
sandbox() {
    own_tree "$builder"
    printf '%s\0' --unshare-all --new-session --die-with-parent --clearenv --setenv PATH "$clean_path" \
        --setenv HOME /build/home --setenv LC_ALL C --setenv TZ UTC --setenv GIT_CONFIG_NOSYSTEM 1 \
        --setenv GIT_CONFIG_GLOBAL /dev/null "${view[@]}" --bind "$work" /build \
        --ro-bind "$build_dir/release_build.sh" /release_build.sh --chdir /build/csidl >"$build_dir/options"
    (
        for fd in "/proc/$BASHPID/fd/"*; do
            fd=${fd##*/}
            ((fd <= 2)) || eval "exec $fd>&-"
        done
        exec /usr/bin/env -i "${as_builder[@]}" /usr/bin/bwrap --args 3 -- /bin/bash /release_build.sh "$@" \
            3<"$build_dir/options"
    ) </dev/null > >(tr -d '\000-\010\013-\037\177') 2>&1 &
    child=$!  # bubblewrap itself, which dies with release.sh, and the build with it
    local status=0
    wait "$child" || status=$?
    child=
    wait  # for the last of the build's output
    own_tree "$me"
    ((status == 0)) || exit "$status"
}
# no_link PATH: PATH, below the work tree, is reached through no link and is a file.
no_link() {
    local path=$1
    [[ -f $path && ! -L $path ]] || die "the build left ${1#"$work"/} as no file of its own"
    while [[ $path != "$work" ]]; do
        [[ ! -L $path ]] || die "the build made ${path#"$work"/} a link"
        path=$(dirname -- "$path")
    done
}

# The certificate is valid today and at the signing time, the commit's, or nothing is built.
check_certificate() {
    [[ -n $authenticode_cert ]] || return 0
    local dates valid_from valid_to now
    dates=$(/usr/bin/openssl x509 -noout -startdate -enddate -in "$authenticode_cert") ||
        die "$authenticode_cert is no PEM certificate"
    valid_from=$(date -d "$(sed -n 's/^notBefore=//p' <<<"$dates")" +%s)
    valid_to=$(date -d "$(sed -n 's/^notAfter=//p' <<<"$dates")" +%s)
    now=$(date +%s)
    ((now >= valid_from && now <= valid_to)) ||
        die "the certificate is not valid today: its life is $(date -u -d "@$valid_from" +%F) to $(date -u -d "@$valid_to" +%F)"
    ((signing_time >= valid_from && signing_time <= valid_to)) ||
        die "the signing time, the commit's ($(date -u -d "@$signing_time" '+%F %T UTC')), lies outside the certificate's life ($(date -u -d "@$valid_from" +%F) to $(date -u -d "@$valid_to" +%F))"
}
# csidl.exe signed with Authenticode at the commit's time, so that the same key gives the same
# bytes, and checked as a user checks it; or for a rebuild of a signed release, the published
# csidl.exe, once it is the rebuilt one but for its signature.
sign_exe() {
    local exe=$tree/build/release-windows-x86/csidl.exe
    signed=no
    if [[ -n $authenticode_cert ]]; then
        no_link "$exe"
        local -a signing=(/usr/bin/osslsigncode sign -certs "$authenticode_cert" -key "$authenticode_key"
                          -n csidl -h sha256 -time "$signing_time")
        [[ -z $password_file ]] || signing+=(-readpass "$password_file")
        [[ -z $timestamp ]] || signing+=(-ts "$timestamp")
        "${signing[@]}" -in "$exe" -out "$private/signed.exe" >"$private/signing.log" 2>&1 ||
            die "signing csidl.exe failed (osslsigncode): $(grep -iv 'pass' "$private/signing.log" | tail -n 3)"
        local -a verifying=(/usr/bin/osslsigncode verify -CAfile "$authenticode_cert" -in "$private/signed.exe")
        [[ -z $timestamp ]] || verifying+=(-TSA-CAfile "$timestamp_ca")
        if ! "${verifying[@]}" >"$private/verify.log" 2>&1 || ! grep -qx 'Signature verification: ok' "$private/verify.log"; then
            die "csidl.exe's signature does not verify (osslsigncode verify): $(grep -i 'fail\|error' "$private/verify.log" | head -n 3)"
        fi
        if [[ -n $timestamp ]]; then
            # The authority's token covers this signature and leads to the authority's certificate,
            # and it was made now: osslsigncode asks with a nonce but does not hold the reply to it,
            # so an old reply is told by its time.
            grep -qx 'Timestamp Server Signature verification: ok' "$private/verify.log" ||
                die "the time stamp of $timestamp does not hold for csidl.exe's signature: $(grep -i 'verification: failed' "$private/verify.log" | head -n 3)"
            local stamped
            stamped=$(sed -n 's/^[[:space:]]*Timestamp time: //p' "$private/verify.log" | head -n 1)
            stamped=$(date -d "$stamped" +%s 2>/dev/null) || die "the time stamp of $timestamp carries no time"
            ((stamped > $(date +%s) - 600 && stamped < $(date +%s) + 600)) ||
                die "the time stamp of $timestamp is not of now: it says $(date -u -d "@$stamped" '+%F %T UTC')"
        fi
        rm -f -- "$exe"
        cp -- "$private/signed.exe" "$exe"
        signed=yes
    elif [[ $signed_release == yes ]]; then
        no_link "$exe"
        local zip published_exe
        zip=$(sed -n 's/^[0-9a-f]\{64\}  \(csidl-.*-win32\.zip\)$/\1/p' <<<"$sums")
        [[ -n $zip && -f $published/$zip ]] || die "$published holds no $zip, the published zip of $version"
        (cd "$published" && sha256sum -c --quiet - <<<"$(grep -F "  $zip" <<<"$sums")") ||
            die "$published/$zip is not the published zip of $version"
        mkdir "$private/published"
        (cd "$private/published" && cmake -E tar xf "$published/$zip")
        published_exe=$(find "$private/published" -name csidl.exe -type f)
        [[ -n $published_exe ]] || die "$published/$zip holds no csidl.exe"
        /usr/bin/osslsigncode remove-signature -in "$published_exe" -out "$private/stripped.exe" >/dev/null ||
            die "$zip's csidl.exe carries no signature to strip"
        cmp -s "$private/stripped.exe" "$exe" || die "the rebuilt csidl.exe is not the published one without its signature"
        echo "csidl.exe, its signature stripped: OK"
        rm -f -- "$exe"
        cp -- "$published_exe" "$exe"
        signed=yes
    fi
}

# What the build packed, into the directory it never saw: BUILDINFO and the files that it lists,
# each with its sum; anything else that the build left stops the release.
collect() {
    local packed=$work/out entry name sum
    local -a listed=()
    no_link "$packed/BUILDINFO"
    while read -r sum _ name; do
        [[ $name =~ $written_name && $name != BUILDINFO && $name != SHA256SUMS* ]] ||
            die "BUILDINFO lists $(printf '%q' "$name"), which is no package of a release"
        no_link "$packed/$name"
        [[ $(sha256sum <"$packed/$name") == "$sum  -" ]] || die "$name is not the file that BUILDINFO records"
        cp -- "$packed/$name" "$private/new/$name"
        listed+=("$name")
    done < <(sed -n '/^Checksums-Sha256:$/,/^[^ ]/s/^ //p' "$packed/BUILDINFO")
    ((${#listed[@]})) || die "BUILDINFO lists no package"
    cp -- "$packed/BUILDINFO" "$private/new/BUILDINFO"
    while IFS= read -r -d '' entry; do
        name=${entry#"$packed"/}
        [[ -f $private/new/$name ]] || die "the build made $(printf '%q' "$name"), which BUILDINFO does not list: no release"
    done < <(find "$packed" -mindepth 1 -print0)
}

# SHA256SUMS, signed with the releaser's OpenPGP key and checked against that key's public part
# alone, as a user checks it.
sum_and_sign() {
    cd "$private/new"
    sha256sum -- *.deb *.tar.gz *.zip BUILDINFO >SHA256SUMS
    [[ -n $gpg_key ]] || return 0
    local -a signing=(/usr/bin/gpg --batch --local-user "$gpg_key" --armor --detach-sign)
    [[ -z $gpg_passphrase_file ]] || signing+=(--pinentry-mode loopback --passphrase-file "$gpg_passphrase_file")
    "${signing[@]}" --output SHA256SUMS.asc SHA256SUMS 2>"$private/gpg.log" ||
        die "signing SHA256SUMS failed (gpg): $(grep -v '^gpg: using \|passphrase' "$private/gpg.log" | tail -n 3)"
    /usr/bin/gpg --batch --export -- "$gpg_key" >"$private/releaser.gpg" 2>/dev/null || true
    [[ -s $private/releaser.gpg ]] || die "gpg has no public key $(printf '%q' "$gpg_key") to check the signature with"
    mkdir -m 700 "$private/gpgv"
    /usr/bin/gpgv --homedir "$private/gpgv" --keyring "$private/releaser.gpg" SHA256SUMS.asc SHA256SUMS \
        >"$private/gpgv.log" 2>&1 ||
        die "SHA256SUMS.asc does not verify with $(printf '%q' "$gpg_key")'s public key: $(tail -n 2 "$private/gpgv.log")"
}

# The rebuild's files are those that the published sums name, no more and no fewer.
check_rebuild_names() {
    [[ $rebuild == yes ]] || return 0
    local names expected
    names=$(sed -n 's/^[0-9a-f]\{64\}  \(.*\)$/\1/p' <<<"$sums" | sort)
    [[ $(wc -l <<<"$sums") -eq $(grep -c . <<<"$names") ]] || die "releases/$version/SHA256SUMS holds lines that are no sums"
    expected=$(printf '%s\n' *.deb *.tar.gz *.zip | sort)
    [[ -n $published_buildinfo ]] && expected=$(printf '%s\nBUILDINFO\n' "$expected" | sort)
    [[ $names == "$expected" ]] ||
        die "releases/$version/SHA256SUMS names $(tr '\n' ' ' <<<"$names")but the release is $(tr '\n' ' ' <<<"$expected")"
}

# The new release takes DIR's place and DIR's content goes to the release's own directory, in one
# step: whatever stops release.sh, DIR holds the earlier release or the new one.
exchange() {
    /usr/bin/perl -e 'require "syscall.ph"; syscall(&SYS_renameat2, -100, $ARGV[0], -100, $ARGV[1], 2) == 0 or die "$!\n"' \
        -- "$1" "$2"
}

main() {
    source_dir=$(cd "$(dirname "$0")" && pwd -P)
    parse_options "$@"
    check_options
    me=$(id -u)
    as_builder=()
    ((me != 0)) || as_builder=(/usr/bin/setpriv --reuid="$builder" --regid="$builder" --clear-groups)
    command -v bwrap >/dev/null || die "the build is confined by bubblewrap, which is missing (Debian: bubblewrap)"
    check_repository

    private='' build_dir='' child='' made=()
    trap cleanup EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
    take_dir
    # The release's own directory, beside DIR so that the two can be exchanged, and the build's,
    # where the builder can reach its tree (a root releaser's DIR may lie where nobody cannot).
    private=$(mktemp -d -p "$(dirname -- "$out")" .csidl-release.XXXXXXXX)
    mkdir -m 700 "$private/new"
    build_dir=$(mktemp -d -p /var/tmp csidl-build.XXXXXXXX)
    chmod 711 "$build_dir"
    cp -- "$source_dir/release_build.sh" "$build_dir/release_build.sh"
    chmod 644 "$build_dir/release_build.sh"
    work=$build_dir/work tree=$build_dir/work/csidl
    mkdir -m 700 "$work" "$work/home"
    clone_sources
    signing_time=$(git_clean -C "$tree" show -s --format=%ct "$commit")
    check_certificate

    sandbox_view
    sandbox build /build/csidl "$dirty" "$maintainer" "$version"
    sign_exe
    sandbox pack /build/csidl /build/out "$dirty" "$signed"
    collect
    sum_and_sign
    find . -mindepth 1 -maxdepth 1 -type f -printf '%f\0' | sort -z >"$private/mark"
    mv -- "$private/mark" "$mark"
    check_rebuild_names

    cd /
    exchange "$private/new" "$out" || die "cannot put the release in $out: nothing was changed"
    made=()
    echo "$out:"
    cat "$out/SHA256SUMS"
    if [[ $rebuild == yes ]]; then
        echo "Against the published sums of $version:"
        (cd "$out" && sha256sum -c - <<<"$sums") || die "the rebuild of $version differs from the published packages"
    fi
}

main "$@"; exit
