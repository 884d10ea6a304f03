#!/usr/bin/env bash
# A whole csidl run allocates on the heap no more than a program that prints the same lines
# through the same C runtime: the stream's own buffer, and nothing of csidl's.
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

env -i HOME="$home" LD_PRELOAD="$counter" "$csidl" >"$work/report" 2>"$work/err"
ours=$(allocations)
[[ -n $ours ]] || fail "the counter did not report: $(cat "$work/err")"
[[ $(wc -l <"$work/report") -eq 57 ]] || fail "the report is not 57 lines"

mapfile -t lines <"$work/report"
env -i HOME="$home" LD_PRELOAD="$counter" "$print_lines" "${lines[@]}" >"$work/floor" 2>"$work/err"
floor=$(allocations)
cmp "$work/report" "$work/floor" || fail "the floor printed other lines"

echo "csidl: $ours allocations, the same lines printed alone: $floor"
[[ $ours -eq $floor ]] || fail "csidl allocates $((ours - floor)) more times than printing alone"
