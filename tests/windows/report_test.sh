#!/usr/bin/env bash
# csidl.exe under Wine: the report's form, its agreement with what the same Wine says through
# cmd, and a run that creates nothing.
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

# Each row and what cmd says for the same folder.
while read -r row expression; do
    expected=$(wine cmd /c echo "$expression" </dev/null | tr -d '\r')
    [[ $(path_of "$row") == "$expected" ]] || fail "$row is '$(path_of "$row")', cmd says '$expected'"
done <<'ROWS'
CSIDL_APPDATA %APPDATA%
CSIDL_LOCAL_APPDATA %LOCALAPPDATA%
CSIDL_PROFILE %USERPROFILE%
CSIDL_WINDOWS %windir%
CSIDL_SYSTEM %windir%\system32
CSIDL_PROGRAM_FILES %ProgramFiles%
CSIDL_PROGRAM_FILES_COMMON %CommonProgramFiles%
CSIDL_COMMON_APPDATA %ProgramData%
CSIDL_PERSONAL %USERPROFILE%\Documents
ROWS
