#!/usr/bin/env bash
# release.sh never deletes or overwrites what it did not make, and stops before it builds: given
# the source tree itself, a directory of someone else's files (a relative one is the caller's, a
# link leads where it points), its own directory with a stranger's file added or a mark that
# lists a name it never writes, a directory that others can open (and so lock) or write, one
# below a directory that others can write, a link anywhere on the way; a tree with uncommitted
# changes is no release (an edit that git is told to overlook among them), nor a commit holding a
# symbolic link out of the tree, nor another user's checkout; an unknown option is named; a
# rebuild takes only a well-formed version, no key, no --dirty, and the sums as committed. Each refusal leaves everything as it was (but
# git's own index, which git status refreshes, and the times of directories).
# As root, the directories of another user are tried too.
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work" "$work.out"' EXIT
clone=$work/csidl
git_sources "$clone"

snapshot() {
    find "$work" -path "$clone/.git" -prune -o \( -type d -printf '%p %y %m %u\n' \) -o -printf '%p %y %s %T@ %m\n' | sort
}
# refused MESSAGE [WHERE] ARG...: release.sh ARG..., run from WHERE (default: the clone), exits 1
# saying MESSAGE, and changes nothing there or in the clone.
refused() {
    local message=$1 where=$2 before after status=0
    shift 2
    before=$(snapshot)
    (cd "${where:-$clone}" && bash "$clone/release.sh" "$@") >"$work.out" 2>&1 || status=$?
    after=$(snapshot)
    [[ $status -eq 1 ]] || fail "release.sh $*: exit status $status: $(cat "$work.out")"
    grep -qF -- "$message" "$work.out" || fail "release.sh $*: $(cat "$work.out"), not '$message'"
    [[ $before == "$after" ]] || fail "release.sh $* changed files: $(diff <(echo "$before") <(echo "$after"))"
}

refused "$clone is not empty and release.sh did not make it" "" .
mkdir -p "$work/theirs/1.0.0"
chmod 700 "$work/theirs"
echo notes >"$work/theirs/NOTES"
refused "$work/theirs is not empty and release.sh did not make it" "" "$work/theirs"
mkdir -p "$work/elsewhere/out"
chmod 700 "$work/elsewhere/out"
echo notes >"$work/elsewhere/out/NOTES"
refused "$work/elsewhere/out is not empty" "$work/elsewhere" out
# A link anywhere on the way, the releaser's own too: what it leads to can change under release.sh.
ln -s "$work/theirs" "$work/link"
refused "$work/link is a symbolic link" "" "$work/link"
mkdir -m 700 "$work/real"
ln -s "$work/real" "$work/up"
refused "$work/up is a symbolic link" "" "$work/up/new"
mkdir -m 700 "$work/ours"
printf '%s\0' SHA256SUMS >"$work/ours/.csidl-release"
touch "$work/ours/SHA256SUMS" "$work/ours/NOTES"
refused "$work/ours holds NOTES, which release.sh did not make" "" "$work/ours"
rm "$work/ours/NOTES"
# A name in the mark is one that release.sh writes, compared whole: one that leads out of the
# directory, holds a newline, hides, globs, reads as an option or is no text is none.
echo keep >"$work/keep.txt"
for name in ../keep.txt $'my notes\nBUILDINFO' .hidden '*' -rf $'\xff\xfe' csidl.deb/../x; do
    printf '%s\0' SHA256SUMS "$name" >"$work/ours/.csidl-release"
    refused "lists $(printf '%q' "$name"), which release.sh never writes" "" "$work/ours"
done
printf '%s\n' SHA256SUMS BUILDINFO >"$work/ours/.csidl-release"  # not NUL-separated
refused "is not release.sh's mark" "" "$work/ours"
printf '%s\0' SHA256SUMS BUILDINFO >"$work/ours/.csidl-release"
touch "$work/ours/my notes"$'\n'BUILDINFO
refused "holds \$'my notes\\nBUILDINFO', which release.sh did not make" "" "$work/ours"
rm "$work/ours/my notes"$'\n'BUILDINFO
# One release.sh at a time in a directory: a second one stops.
(flock 9 && touch "$work/locked" && sleep 30) 9<"$work/ours" &
locker=$!
while [[ ! -e $work/locked ]]; do sleep 0.1; done
rm "$work/locked"
refused "another release.sh is writing into $work/ours" "" "$work/ours"
kill "$locker"
# A directory that others can open could be locked by them, and one that they can write, or
# below one that they can write, changed under release.sh.
chmod 755 "$work/ours"
refused "others can open $work/ours (mode 755)" "" "$work/ours"
chmod 700 "$work/ours"
mkdir -m 777 "$work/open"
refused "$work/open can be written by others (mode 777)" "" "$work/open/release"
mkdir -p "$work/open/deeper"
chmod 755 "$work/open/deeper"
refused "$work/open can be written by others (mode 777)" "" "$work/open/deeper/release"
if [[ $(id -u) -eq 0 ]]; then
    mkdir -m 700 "$work/nobodys" "$work/nobodys_parent"
    chown 65534 "$work/nobodys" "$work/nobodys_parent"
    refused "$work/nobodys belongs to another user (65534)" "" "$work/nobodys"
    refused "$work/nobodys_parent belongs to another user (65534)" "" "$work/nobodys_parent/release"
    # A link that another user put in a sticky directory, to an empty directory of root's.
    chmod 755 "$work"
    mkdir -m 1777 "$work/sticky"
    mkdir -m 700 "$work/roots"
    setpriv --reuid=65534 --regid=65534 --clear-groups ln -s "$work/roots" "$work/sticky/out"
    refused "$work/sticky/out is a symbolic link" "" "$work/sticky/out"
    # Nor can another user lock a directory that release.sh made: they cannot open it.
    ! setpriv --reuid=65534 --regid=65534 --clear-groups flock -n "$work/ours" true 2>/dev/null ||
        fail "another user could lock $work/ours"
else
    echo "Not root: the directories of another user are not tried"
fi

# A maintainer is a name and an address, on one line.
for maintainer in "Ann" "<ann@example.org>" "Ann <ann>" $'Ann\nMaintainer: Eve <eve@example.org>' \
    "Ann <ann@example.org> <eve@example.org>"; do
    refused "$(printf '%q' "$maintainer") is no maintainer" "" --maintainer "$maintainer" "$work/new"
done

# A rebuild: a version of three numbers, none of the signing keys, the commit's own sums.
refused "'' is no version" "" --rebuild "" "$work/new"
refused "1.1 is no version" "" --rebuild 1.1 "$work/new"
refused "a rebuild builds the release's commit: --dirty is none" "" --dirty --rebuild 1.1.0 "$work/new"
echo key >"$work/key.pem"
refused "a rebuild signs nothing" "" --rebuild 1.1.0 --gpg-key someone "$work/new"
CSIDL_AUTHENTICODE_KEY=$work/key.pem CSIDL_AUTHENTICODE_CERT=$work/key.pem \
    refused "a rebuild signs nothing" "" --rebuild 1.1.0 "$work/new"
refused "the repository keeps no sums of 9.9.9" "" --rebuild 9.9.9 "$work/new"
refused "a rebuild takes the maintainer that the release recorded" "" --rebuild 1.1.0 \
    --maintainer "Ann <ann@example.org>" "$work/new"
sed -i 1d "$clone/releases/1.1.0/SHA256SUMS"
refused "releases/1.1.0 differs from the commit's" "" --rebuild 1.1.0 "$work/new"
git -C "$clone" checkout -q releases

# A commit holding a link out of the tree: the releaser's file would reach the zip.
ln -sf /etc/passwd "$clone/windows/README.txt"
git -C "$clone" -c user.name=t -c user.email=t@example.org commit -qam "a link out of the tree"
refused "windows/README.txt is a symbolic link out of the tree (/etc/passwd)" "" "$work/new"
[[ ! -e $work/new ]] || fail "a refused release left $work/new"
git -C "$clone" reset -q --hard HEAD~1

# An edit that git is told to overlook is an edit all the same; so is any other.
echo '.\" an edit that git overlooks' >>"$clone/csidl.1.in"
git -C "$clone" update-index --assume-unchanged csidl.1.in
refused "uncommitted changes to tracked files (csidl.1.in" "" "$work/new"
git -C "$clone" update-index --no-assume-unchanged csidl.1.in
git -C "$clone" checkout -q csidl.1.in
echo change >>"$clone/README.md"
refused "uncommitted changes to tracked files (README.md" "" "$work/new"
git -C "$clone" checkout -q README.md

# An option release.sh does not know is named, and nothing is done.
status=0
bash "$clone/release.sh" --frobnicate "$work/new" >"$work.out" 2>&1 || status=$?
{ [[ $status -eq 2 ]] && grep -qF "unknown option --frobnicate" "$work.out" && [[ ! -e $work/new ]]; } ||
    fail "release.sh --frobnicate: exit status $status: $(cat "$work.out")"
# A checkout of another user's: theirs to release, named as theirs.
if [[ $(id -u) -eq 0 ]]; then
    git clone -q "$clone" "$work/their_checkout"
    chown -R 65534:65534 "$work/their_checkout"
    status=0
    bash "$work/their_checkout/release.sh" "$work/new" >"$work.out" 2>&1 || status=$?
    { [[ $status -eq 1 ]] && grep -qF "$work/their_checkout belongs to another user (65534)" "$work.out"; } ||
        fail "a checkout of another user's: exit status $status: $(cat "$work.out")"
fi
