#!/usr/bin/env bash
# release.sh never deletes or overwrites what it did not make, and stops before it builds: given
# the source tree itself, a directory of someone else's files (a relative one is the caller's, a
# link leads where it points), or its own directory with a stranger's file added; a tree with
# uncommitted changes is no release. Each refusal leaves everything as it was (but git's own
# index, which git status refreshes).
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clone=$work/csidl
git_sources "$clone"

# refused DIR MESSAGE [WHERE]: release.sh, run from WHERE (default: the clone) with DIR, exits 1
# saying MESSAGE, and changes nothing there or in the clone.
refused() {
    local before after status=0
    before=$(find "$work" -path "$clone/.git" -prune -o -printf '%p %y %s %T@\n' | sort)
    (cd "${3:-$clone}" && bash "$clone/release.sh" "$1") >"$work.out" 2>&1 || status=$?
    after=$(find "$work" -path "$clone/.git" -prune -o -printf '%p %y %s %T@\n' | sort)
    [[ $status -eq 1 ]] || fail "release.sh $1: exit status $status: $(cat "$work.out")"
    grep -qF -- "$2" "$work.out" || fail "release.sh $1: $(cat "$work.out"), not '$2'"
    [[ $before == "$after" ]] || fail "release.sh $1 changed files: $(diff <(echo "$before") <(echo "$after"))"
}

refused . "$clone is not empty and release.sh did not make it"
mkdir -p "$work/theirs/1.0.0"
echo notes >"$work/theirs/NOTES"
refused "$work/theirs" "$work/theirs is not empty and release.sh did not make it"
mkdir -p "$work/elsewhere/out"
echo notes >"$work/elsewhere/out/NOTES"
refused out "$work/elsewhere/out is not empty" "$work/elsewhere"
ln -s "$work/theirs" "$work/link"
refused "$work/link" "$work/theirs is not empty"  # a link is taken to where it leads
mkdir "$work/ours"
printf '%s\0' SHA256SUMS >"$work/ours/.csidl-release"
touch "$work/ours/SHA256SUMS" "$work/ours/NOTES"
refused "$work/ours" "$work/ours holds NOTES, which release.sh did not make"
# A name in the mark is one plain file name, compared whole: one that leads out of the
# directory, or holds a newline, is no name that release.sh writes.
echo keep >"$work/keep.txt"
printf '%s\0' SHA256SUMS ../keep.txt >"$work/ours/.csidl-release"
rm "$work/ours/NOTES"
refused "$work/ours" "lists ../keep.txt, which release.sh never writes"
printf '%s\0' SHA256SUMS $'my notes\nBUILDINFO' >"$work/ours/.csidl-release"
refused "$work/ours" "lists \$'my notes\\nBUILDINFO', which release.sh never writes"
printf '%s\n' SHA256SUMS BUILDINFO >"$work/ours/.csidl-release"  # not NUL-separated
refused "$work/ours" "is not release.sh's mark"
printf '%s\0' SHA256SUMS BUILDINFO >"$work/ours/.csidl-release"
touch "$work/ours/my notes"$'\n'BUILDINFO
refused "$work/ours" "holds \$'my notes\\nBUILDINFO', which release.sh did not make"
rm "$work/ours/my notes"$'\n'BUILDINFO
# One release.sh at a time in a directory: a second one stops.
(flock 9 && touch "$work/locked" && sleep 30) 9<"$work/ours" &
locker=$!
while [[ ! -e $work/locked ]]; do sleep 0.1; done
rm "$work/locked"
refused "$work/ours" "another release.sh is writing into $work/ours"
kill "$locker"
echo change >>"$clone/README.md"
refused "$work/new" "uncommitted changes to tracked files"
