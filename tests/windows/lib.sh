# Shared by the Windows tests that move the Personal folder: sourced, not run.
# shellcheck shell=bash
# shellcheck source=tests/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"
WORK=$(mktemp -d)
readonly FOLDERS='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders'

# Wine maps Unix file names through the locale: under LANG=C the lookup fails. WINE_LOCALE is
# the locale that Wine runs in, and so which ANSI code page the program gets. Wine's standard
# error goes to a file: a helper that Wine starts anew for another locale (winedevice) inherits
# it and outlives the test, and would hold the test's own output open.
WINE_LOCALE=C.UTF-8
in_locale() { LC_ALL=$WINE_LOCALE LANG=$WINE_LOCALE "$@" </dev/null 2>>"$WORK/wine.err"; }
wine_text() { in_locale wine "$@" | tr -d '\r'; }

restore() {
    wine_text reg add "$FOLDERS" /v Personal /t REG_EXPAND_SZ /d '%USERPROFILE%\Documents' /f >/dev/null
    rm -rf "$WORK"
}
trap restore EXIT

# set_personal WINDOWS_PATH: the Personal folder is WINDOWS_PATH (UTF-8 here), made to exist.
set_personal() {
    mkdir -p "$(wine_text winepath -u "$1")"
    {
        printf '\xff\xfe'
        printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
            "[${FOLDERS/HKCU/HKEY_CURRENT_USER}]" "\"Personal\"=\"${1//\\/\\\\}\"" |
            iconv -f UTF-8 -t UTF-16LE
    } >"$WORK/personal.reg"
    wine_text regedit /S "$WORK/personal.reg"
}

# personal_rows EXE EXPECTED: both rows of the Personal folder print EXPECTED, the bytes that the
# report must carry.
personal_rows() {
    in_locale wine "$1" >"$WORK/out"
    for row in CSIDL_PERSONAL CSIDL_MYDOCUMENTS; do
        grep -qxF "$row: $2"$'\r' "$WORK/out" ||
            fail "$row: $(grep -a "^$row:" "$WORK/out" | od -c | head -3)"
    done
}
