#!/usr/bin/env bash
# A whole csidl run allocates on the heap no more than a program that prints the same lines
# through the same C runtime (into a static buffer, as csidl does) and, where HOME is unset, asks
# the user database as csidl does (whatever the C library's lookup needs): nothing of csidl's
# own. Two accounts: a typical desktop, and one without HOME. (With GCC's build the desktop's is
# no allocation at all; a runtime that allocates at start-up does so in the floor too.)
# Usage: heap_test.sh CSIDL PRINT_LINES COUNTER_LIBRARY
# shellcheck source=tests/common.sh
source "$(dirname "$0")/../common.sh"
csidl=$1
print_lines=$2
counter=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir -p "$home/.config"
cp "$TESTS_DIR/report/cases/typical_desktop/files/home/.config/user-dirs.dirs" "$home/.config/"

allocations() { sed -n 's/^allocations: //p' "$work/err"; }

for account in desktop no_home; do
    environment=(LD_PRELOAD="$counter")
    [[ $account == no_home ]] || environment+=(HOME="$home")
    env -i "${environment[@]}" "$csidl" >"$work/report" 2>"$work/err"
    ours=$(allocations)
    [[ -n $ours ]] || fail "$account: the counter did not report: $(cat "$work/err")"
    [[ $(wc -l <"$work/report") -eq 57 ]] || fail "$account: the report is not 57 lines"

    mapfile -t lines <"$work/report"
    env -i "${environment[@]}" "$print_lines" "${lines[@]}" >"$work/floor" 2>"$work/err"
    floor=$(allocations)
    cmp "$work/report" "$work/floor" || fail "$account: the floor printed other lines"

    echo "$account: csidl $ours allocations, the floor $floor"
    [[ $ours -eq $floor ]] || fail "$account: csidl allocates $((ours - floor)) more times than the floor"
done
