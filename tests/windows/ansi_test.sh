#!/usr/bin/env bash
# A path outside ASCII comes out in the ANSI code page, as the shell gave it, not converted to
# UTF-8: under code page 1252 é is the byte 0xE9, and a character that the code page lacks
# comes back as '?'.
# shellcheck source=tests/common.sh
source "$(dirname "$0")/../common.sh"
exe=$1
work=$(mktemp -d)
folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'

# Wine maps Unix file names through the locale: under LANG=C the lookup fails.
wine_utf8() { LC_ALL=C.UTF-8 LANG=C.UTF-8 wine "$@" </dev/null | tr -d '\r'; }

restore() {
    wine_utf8 reg add "$folders" /v Personal /t REG_EXPAND_SZ /d '%USERPROFILE%\Documents' /f >/dev/null
    rm -rf "$work"
}
trap restore EXIT

# personal_folder WINDOWS_PATH EXPECTED: with the Personal folder at WINDOWS_PATH (UTF-8 here),
# both of its rows print EXPECTED, the bytes the report must carry.
personal_folder() {
    local folder
    folder=$(wine_utf8 winepath -u "$1")
    mkdir -p "$folder"
    {
        printf '\xff\xfe'
        printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
            "[${folders/HKCU/HKEY_CURRENT_USER}]" "\"Personal\"=\"${1//\\/\\\\}\"" |
            iconv -f UTF-8 -t UTF-16LE
    } >"$work/personal.reg"
    wine_utf8 regedit /S "$work/personal.reg"

    LC_ALL=C.UTF-8 LANG=C.UTF-8 wine "$exe" </dev/null >"$work/out"
    rmdir "$folder"
    for row in CSIDL_PERSONAL CSIDL_MYDOCUMENTS; do
        grep -qxF "$row: $2"$'\r' "$work/out" ||
            fail "$row for $1: $(grep -a "^$row:" "$work/out" | od -c | head -3)"
    done
}

profile=$(wine_utf8 cmd /c echo '%USERPROFILE%')
personal_folder 'C:\caf'$'\xc3\xa9' 'C:\caf'$'\xe9'
personal_folder "$profile\\"$'\xe6\x96\x87\xe6\xa1\xa3' "$profile\\??"  # two CJK characters
