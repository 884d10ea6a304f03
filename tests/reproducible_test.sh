#!/usr/bin/env bash
# The release is the same bytes wherever, whenever and by whomever it is built: release.sh, run
# in two clean copies of the sources that lie in directories of different names and depths,
# some seconds apart, with different umasks, time zones and locales, and, where this runs as
# root, by two users, makes the same packages. A difference is named and shown (by diffoscope
# where it is installed).
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
cd "$TESTS_DIR/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

# build DIR UMASK TZ LOCALE [USER]: a clean copy of the sources in DIR, and its release, made by
# USER (by default whoever runs this), in DIR.out.
build() {
    local -a as_user=()
    mkdir -p "$1"
    project_files '*' | tar -c -T - | tar -x -C "$1"
    if [[ -n ${5:-} ]]; then
        chown -R "$5" "$(dirname "$1")"
        as_user=(setpriv "--reuid=$5" "--regid=$5" --clear-groups)
    fi
    echo "== release in $1 (umask $2, TZ=$3, LC_ALL=$4, user $(id -un "${5:-$(id -u)}"))"
    (umask "$2" && cd "$1" && "${as_user[@]}" env -u SOURCE_DATE_EPOCH HOME="$1" TZ="$3" \
        LC_ALL="$4" LANG="$4" bash release.sh "$1.out")
}
build "$work/a" 0022 UTC C
sleep 3
other_user=
[[ $(id -u) -ne 0 ]] || other_user=65534
build "$work/elsewhere/much/deeper/csidl-copy" 0077 Pacific/Kiritimati C.UTF-8 $other_user

# The packages, their sums, and the programs as built, before any stripping.
artifacts() {
    find "$1.out" -type f -printf '%P\n'
    echo build/release/csidl
    echo build/release-windows-x86/csidl.exe
}
first=$work/a
second=$work/elsewhere/much/deeper/csidl-copy
diff <(cd "$first.out" && ls) <(cd "$second.out" && ls) >&2 || fail "the releases hold other files"
differ=()
while read -r artifact; do
    a=$first.out/$artifact b=$second.out/$artifact
    [[ $artifact != build/* ]] || a=$first/$artifact b=$second/$artifact
    cmp -s "$a" "$b" && continue
    differ+=("$artifact")
    echo "== $artifact differs:" >&2
    if command -v diffoscope >/dev/null; then
        diffoscope "$a" "$b" >&2 || true
    else
        cmp -l "$a" "$b" | head -n 20 >&2 || true
    fi
done < <(artifacts "$first" | sort)
((${#differ[@]} == 0)) || fail "built twice, these differ: ${differ[*]}"
echo "The same bytes from both builds:"
cat "$first.out/SHA256SUMS"
