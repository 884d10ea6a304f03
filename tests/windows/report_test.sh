#!/usr/bin/env bash
# csidl.exe under Wine: the report's form, its agreement with what the same Windows says through
# cmd, and a run that creates nothing. WINEARCH says which Windows the prefix is: win32, or win64,
# where the 32-bit program runs under WOW64 and gets the 32-bit folders.
# shellcheck source=tests/common.sh
source "$(dirname "$0")/../common.sh"
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

drive_c() { find "$WINEPREFIX/drive_c" | sort; }

drive_c >"$work/before"
status=0
wine "$exe" </dev/null >"$work/out" 2>"$work/err" || status=$?
drive_c >"$work/after"
[[ $status -eq 0 ]] || fail "exit status $status"
[[ ! -s $work/err ]] || fail "standard error: $(cat "$work/err")"
diff "$work/before" "$work/after" >&2 || fail "the run created files or folders"

[[ $(grep -c $'\r$' "$work/out") -eq $(wc -l <"$work/out") ]] || fail "a line does not end in CR LF"
tr -d '\r' <"$work/out" >"$work/report"
diff <(table_names) <(sed 's/: .*//' "$work/report") >&2 || fail "names differ from the table"

wine "$exe" --help /? 'two words' </dev/null >"$work/again" 2>&1
cmp "$work/out" "$work/again" || fail "arguments changed the report"

path_of() { sed -n "s/^$1: //p" "$work/report"; }

[[ -n $(path_of CSIDL_PERSONAL) && $(path_of CSIDL_PERSONAL) == "$(path_of CSIDL_MYDOCUMENTS)" ]] ||
    fail "CSIDL_PERSONAL and CSIDL_MYDOCUMENTS differ"
for virtual in CSIDL_INTERNET CSIDL_CONTROLS; do
    grep -qx "$virtual: " "$work/report" || fail "virtual folder with a path: $(grep "^$virtual:" "$work/report")"
done

# Each row and what cmd says for the same folder, as the prefix's own environment has it.
rows='CSIDL_APPDATA %APPDATA%
CSIDL_LOCAL_APPDATA %LOCALAPPDATA%
CSIDL_PROFILE %USERPROFILE%
CSIDL_WINDOWS %windir%
CSIDL_SYSTEM %windir%\system32
CSIDL_COMMON_APPDATA %ProgramData%
CSIDL_PERSONAL %USERPROFILE%\Documents'
case $WINEARCH in
win32)
    rows+='
CSIDL_PROGRAM_FILES %ProgramFiles%
CSIDL_PROGRAM_FILES_COMMON %CommonProgramFiles%'
    ;;
win64)
    # A 32-bit program on 64-bit Windows: the 32-bit program files and the SysWOW64 folder,
    # while the file-system redirector serves it system32 under its own name.
    syswow64=$(find "$WINEPREFIX/drive_c/windows" -maxdepth 1 -iname syswow64 -printf '%f')
    [[ -n $syswow64 ]] || fail "the prefix has no SysWOW64 folder: not a 64-bit Windows"
    rows+="
CSIDL_PROGRAM_FILES %ProgramFiles(x86)%
CSIDL_PROGRAM_FILESX86 %ProgramFiles(x86)%
CSIDL_PROGRAM_FILES_COMMON %CommonProgramFiles(x86)%
CSIDL_PROGRAM_FILES_COMMONX86 %CommonProgramFiles(x86)%
CSIDL_SYSTEMX86 %windir%\\$syswow64"
    ;;
*) fail "WINEARCH is '${WINEARCH:-}', not win32 or win64" ;;
esac

cmd_echo() { wine cmd /c echo "$1" </dev/null | tr -d '\r'; }
if [[ $WINEARCH == win64 ]]; then
    [[ $(cmd_echo '%ProgramW6432%') != "$(cmd_echo '%ProgramFiles(x86)%')" ]] ||
        fail "the 64-bit and the 32-bit program files are one folder: not a 64-bit Windows"
fi
while read -r row expression; do
    expected=$(cmd_echo "$expression")
    [[ $(path_of "$row") == "$expected" ]] || fail "$row is '$(path_of "$row")', cmd says '$expected'"
done <<<"$rows"
