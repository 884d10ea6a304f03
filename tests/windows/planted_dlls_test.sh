#!/usr/bin/env bash
# No DLL comes from csidl.exe's folder or from the current directory, before main or after, on
# every Windows it names: a DLL planted there under the name of each DLL that the program loads
# (as Wine's loader reports them) is never loaded, and the report is the same as without them.
# Wine prefers its own builtin DLLs; Windows takes a DLL that is not a known DLL from the first
# folder that holds it, so every name is also set native first (WINEDLLOVERRIDES=NAME=n,b), all
# at once and one at a time. Both branches run: the program as shipped (SetDefaultDllDirectories,
# Windows 8 on), and a copy that cannot find that name (Vista and 7 without KB2533623). A program
# that imports SHELL32 at load time does load the planted one, so the test can fail; and with the
# crypto provider disabled (rsaenh=d) the program runs as ever, loading no crypto DLL.
# The names that are not set native first, with why:
#   - kernel32, kernelbase, ntdll, msvcrt: loaded before the program's first instruction (its
#     load-time imports and theirs); known DLLs on every Windows, taken from the system's folder;
#   - ole32, combase, and what they import, rpcrt4 and (Wine 10's) coml2: Wine's shell32
#     delay-loads them, and that delay-load ignores the search order; known DLLs on Windows;
#   - imm32: loaded by Wine's user32 while it runs, by the default search; a known DLL on every
#     Windows.
# Usage: planted_dlls_test.sh EXE PLANTED_DLL SHELL32_IMPORTER
# shellcheck source=tests/common.sh
source "$(dirname "$0")/../common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/app" "$work/current"
cp "$1" "$work/app/csidl.exe"
python3 - "$work/app/csidl.exe" "$work/app/fallback.exe" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
if data.count(b"SetDefaultDllDirectories\0") != 1:
    sys.exit("the program does not name SetDefaultDllDirectories once")
open(sys.argv[2], "wb").write(data.replace(b"SetDefaultDllDirectories\0", b"SetDefaultDllDirectoriez\0"))
EOF
cp "$3" "$work/app/importer.exe"
readonly excepted='kernel32.dll kernelbase.dll ntdll.dll msvcrt.dll ole32.dll combase.dll rpcrt4.dll coml2.dll imm32.dll'
overrides_default="mscoree,mshtml="

# run PROGRAM OUT [OVERRIDES]: PROGRAM from the current folder, its report in OUT, and the DLLs it
# loaded, one "PATH: native|builtin" line each, from Wine's report.
run() {
    (cd "$work/current" && WINEDLLOVERRIDES="${3:+$3;}$overrides_default" WINEDEBUG=+loaddll \
        wine "$work/app/$1" </dev/null 2>"$work/loaddll" >"$work/$2") || true
    sed -n 's/.*Loaded L"\([^"]*\)" at [0-9A-Fa-f]*: \([a-z]*\).*/\1: \2/p' "$work/loaddll" | sort -u
}
# taken: the planted DLLs that a run's list shows loaded, or that left their marker.
taken() {
    grep -i -e "$(winepath -w "$work/app" 2>/dev/null | sed 's/\\/\\\\/g')" \
        -e "$(winepath -w "$work/current" 2>/dev/null | sed 's/\\/\\\\/g')" | grep -v '\.exe: native$' || true
    (cd "$work" && find app current -name '*.loaded')
    rm -f "$work"/app/*.loaded "$work"/current/*.loaded
}
rows() { grep -c '^CSIDL_' "$work/$1" || true; }

for program in csidl.exe fallback.exe; do
    mapfile -t names < <(run "$program" "$program.before" | sed -n 's/.*\\\([^\\]*\.dll\): .*/\1/Ip' |
        tr '[:upper:]' '[:lower:]' | sort -u)
    for name in shell32.dll shcore.dll; do
        printf '%s\n' "${names[@]}" | grep -qx "$name" || fail "$program loads no $name: ${names[*]}"
    done
    [[ $(rows "$program.before") -eq 57 ]] || fail "$program prints $(rows "$program.before") rows"
    native_first=()
    for name in "${names[@]}"; do
        cp "$2" "$work/app/$name"
        cp "$2" "$work/current/$name"
        [[ " $excepted " == *" $name "* ]] || native_first+=("${name%.dll}")
    done
    # The planted DLLs as Wine finds them, then every name native first at once, then each alone.
    all=$(IFS=,; echo "${native_first[*]}")
    for overrides in "" "$all=n,b" "${native_first[@]/%/=n,b}"; do
        got=$(run "$program" "$program.after" "$overrides" | taken)
        [[ -z $got ]] || fail "$program${overrides:+ with $overrides}: planted DLLs were loaded: $got"
        cmp -s "$work/$program.before" "$work/$program.after" ||
            fail "$program${overrides:+ with $overrides}: the report differs with the planted DLLs beside it ($(rows "$program.after") rows)"
    done
    rm -f "$work"/app/*.dll "$work"/current/*.dll
    echo "$program: planted and left alone, native first too: ${native_first[*]}"
done

# A program that imports SHELL32 at load time takes the planted one, native first.
cp "$2" "$work/app/shell32.dll"
got=$(run importer.exe importer.out "shell32=n,b" | taken)
grep -qi 'shell32' <<<"$got" || fail "a program that imports SHELL32 at load time did not load the planted one: $got"
rm -f "$work/app/shell32.dll"

# The crypto provider disabled: the report as ever, and no crypto DLL loaded.
loaded=$(run csidl.exe disabled.out "rsaenh=d")
cmp -s "$work/csidl.exe.before" "$work/disabled.out" || fail "with rsaenh=d the report differs ($(rows disabled.out) rows)"
crypto=$(grep -iE '\\(rsaenh|bcrypt|crypt32|cryptbase)\.dll:' <<<"$loaded" || true)
[[ -z $crypto ]] || fail "the program loads a crypto DLL: $crypto"
echo "A program that imports SHELL32 at load time took the planted one; with rsaenh=d, no crypto DLL."
