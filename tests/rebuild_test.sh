#!/usr/bin/env bash
# A published release rebuilt with today's release.sh (--rebuild): from the commit that dated its
# section, through today's safeguards, into a directory that only release.sh may write. Into a
# directory holding a stranger's file, with a system buildflags.conf that changes Debian's flags
# (as root, who alone can write one), or against sums that leave out one of its packages, it
# refuses and deletes nothing; the releaser's own buildflags.conf does not reach it; with MinGW's alternative switched to the -posix compilers (as
# root, who alone can switch it) it still gives the published sums, on the Debian release that
# built them (Debian 12 for 1.1.0); elsewhere it says that the packages differ.
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
cd "$TESTS_DIR/.."
readonly version=1.1.0
work=$(mktemp -d)
restore=() flags_made=''
cleanup() {
    local alternative
    for alternative in "${restore[@]}"; do
        # shellcheck disable=SC2086 # a name and how it was set: --auto, or --set and a path
        update-alternatives --quiet $alternative || true
    done
    [[ -z $flags_made ]] || rm -f /etc/dpkg/buildflags.conf
    rm -rf "$work" "$work.out"
}
trap cleanup EXIT
git_sources "$work/csidl"
git -C "$work/csidl" cat-file -e "$(git -C "$work/csidl" log -1 --format=%H -G"^## \\[1\\.1\\.0] - " -- CHANGELOG.md)" 2>/dev/null ||
    fail "the sources have no history: a rebuild needs the commit of $version"

snapshot() {  # the files, and the directories but for their times, which a refusal may touch
    find "$work" -path "$work/csidl/.git" -prune -o \( -type d -printf '%p %y %m\n' \) -o -printf '%p %y %s %T@\n' | sort
}
# refused DIR MESSAGE [VAR=VALUE...]: the rebuild into DIR stops, saying MESSAGE, and changes no file.
refused() {
    local before after status=0
    before=$(snapshot)
    env "${@:3}" bash "$work/csidl/release.sh" --rebuild "$version" "$1" >"$work.out" 2>&1 || status=$?
    after=$(snapshot)
    [[ $status -eq 1 ]] || fail "rebuild into $1: exit status $status: $(cat "$work.out")"
    grep -qF -- "$2" "$work.out" || fail "rebuild into $1: $(cat "$work.out"), not '$2'"
    [[ $before == "$after" ]] || fail "rebuild into $1 changed files: $(diff <(echo "$before") <(echo "$after"))"
}
mkdir "$work/theirs"
echo "the published sums" >"$work/theirs/SHA256SUMS.published"
echo notes >"$work/theirs/notes.txt"
refused "$work/theirs" "$work/theirs is not empty and release.sh did not make it"
mkdir -p "$work/home/.config/dpkg"
echo 'APPEND CXXFLAGS -fno-inline' >"$work/home/.config/dpkg/buildflags.conf"
if [[ $(id -u) -eq 0 && ! -e /etc/dpkg/buildflags.conf ]]; then
    flags_made=yes
    cp "$work/home/.config/dpkg/buildflags.conf" /etc/dpkg/buildflags.conf
    refused "$work/new" "a buildflags.conf sets them"
    rm /etc/dpkg/buildflags.conf
    flags_made=''
else
    echo "Not root, or a buildflags.conf of the system's: the system's is not tried"
fi

# Sums that leave out a package of the release check nothing of it.
git -C "$work/csidl" checkout -q -b short
sed -i 1d "$work/csidl/releases/$version/SHA256SUMS"
git -C "$work/csidl" -c user.name=t -c user.email=t@example.org commit -qam "sums of two packages"
status=0
bash "$work/csidl/release.sh" --rebuild "$version" "$work/short" >"$work.out" 2>&1 || status=$?
{ [[ $status -eq 1 ]] && grep -qF "releases/$version/SHA256SUMS names" "$work.out" && [[ ! -e $work/short ]]; } ||
    fail "sums without $(git -C "$work/csidl" show HEAD~1:"releases/$version/SHA256SUMS" | sed -n '1s/.*  //p') were taken (status $status): $(cat "$work.out")"
git -C "$work/csidl" checkout -q -

if [[ $(id -u) -eq 0 ]]; then
    for tool in g++ gcc; do
        alternative=i686-w64-mingw32-$tool
        if update-alternatives --query "$alternative" | grep -qx 'Status: auto'; then
            restore+=("--auto $alternative")
        else
            restore+=("--set $alternative $(update-alternatives --query "$alternative" | sed -n 's/^Value: //p')")
        fi
        update-alternatives --quiet --set "$alternative" "/usr/bin/$alternative-posix"
    done
else
    echo "Not root: MinGW's alternative is left as it is"
fi
status=0
HOME=$work/home bash "$work/csidl/release.sh" --rebuild "$version" "$work/rebuilt" >"$work.out" 2>&1 || status=$?
cat "$work.out"
# shellcheck source=/dev/null
if [[ $(. /etc/os-release && echo "$VERSION_ID") == 12 ]]; then
    [[ $status -eq 0 ]] || fail "the rebuild of $version does not give the published sums"
    [[ $(grep -c ': OK$' "$work.out") -eq 3 ]] || fail "not every package was checked"
else
    if [[ $status -ne 1 ]] || ! grep -qF "the rebuild of $version differs from the published" "$work.out"; then
        fail "a rebuild on another Debian than 12 must say that it differs (status $status)"
    fi
fi
