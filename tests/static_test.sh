#!/usr/bin/env bash
# A static program as it ships: no interpreter and no needed library in its headers, and the
# report of a bare account in an empty root that holds nothing but it (and the emulator that runs
# a program of another architecture): with HOME given, and with HOME unset and only an
# /etc/passwd, which it reads itself. Entered with chroot, as root or in a user namespace.
# Usage: static_test.sh PROGRAM [EMULATOR [OPTION...]]
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
program=$1
shift
emulator=("$@")

readelf -lW "$program" >/dev/null || fail "$program is no ELF file"
interpreter=$(readelf -lW "$program" | grep -A1 INTERP || true)
[[ -z $interpreter ]] || fail "$program has an interpreter: $interpreter"
libraries=$(readelf -dW "$program" | grep NEEDED || true)
[[ -z $libraries ]] || fail "$program needs libraries: $libraries"
# README.md: `file` shows no "for GNU/Linux", the lowest kernel that a glibc program names.
description=$(file -b "$program")
[[ $description != *"for GNU/Linux"* ]] || fail "$program names a lowest kernel: $description"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir "$root"
install -m 755 "$program" "$root/csidl"
run=(/csidl)
if ((${#emulator[@]})); then
    install -m 755 "$(command -v "${emulator[0]}")" "$root/emulator"
    run=(/emulator "${emulator[@]:1}" /csidl)
fi
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(unshare --user --map-root-user)
chroot=$(PATH=/usr/sbin:/sbin:$PATH command -v chroot)

# in_root HOME_LINE EXPECTED_HOME: the report in the root, held to the bare account's with that home.
in_root() {
    local status=0
    env -i "${@:1:$#-1}" "${as_root[@]}" "$chroot" "$root" "${run[@]}" \
        </dev/null >"$work/out" 2>"$work/err" || status=$?
    [[ $status -eq 0 && ! -s $work/err ]] || fail "in an empty root ($*): exit $status, $(cat "$work/err")"
    diff <(sed "s|@ROOT@/home|${*: -1}|" "$TESTS_DIR/report/cases/bare_account/expected") "$work/out" >&2 ||
        fail "in an empty root ($*): the report differs from a bare account's"
}
in_root HOME=/home/ann /home/ann
mkdir "$root/etc"
echo 'root:x:0:0:root:/home/from-passwd:/bin/sh' >"$root/etc/passwd"
in_root /home/from-passwd
echo "$(basename "$program"): no interpreter, no library; the same report in an empty root"
