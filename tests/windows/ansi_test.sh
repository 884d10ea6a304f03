#!/usr/bin/env bash
# A path outside ASCII comes out in the ANSI code page (1252: é is the byte 0xE9), as the shell
# gave it, not converted to UTF-8.
# shellcheck source=tests/common.sh
source "$(dirname "$0")/../common.sh"
exe=$1
work=$(mktemp -d)
folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'

# Wine maps Unix file names through the locale: under LANG=C the lookup fails.
wine_utf8() { LC_ALL=C.UTF-8 LANG=C.UTF-8 wine "$@" </dev/null; }

restore() {
    wine_utf8 reg add "$folders" /v Personal /t REG_EXPAND_SZ /d '%USERPROFILE%\Documents' /f >/dev/null
    rm -rf "$work" "$WINEPREFIX/drive_c/caf"$'\xc3\xa9'
}
trap restore EXIT

mkdir -p "$WINEPREFIX/drive_c/caf"$'\xc3\xa9'
{
    printf '\xff\xfe'
    printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
        "[${folders/HKCU/HKEY_CURRENT_USER}]" \
        '"Personal"="C:\\caf'$'\xc3\xa9''"' | iconv -f UTF-8 -t UTF-16LE
} >"$work/personal.reg"
wine_utf8 regedit /S "$work/personal.reg"

wine_utf8 "$exe" >"$work/out"
for row in CSIDL_PERSONAL CSIDL_MYDOCUMENTS; do
    grep -qxF "$row: C:\\caf"$'\xe9\r' "$work/out" ||
        fail "$row: $(grep -a "^$row:" "$work/out" | od -c | head -3)"
done
