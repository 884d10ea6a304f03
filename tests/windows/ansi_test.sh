#!/usr/bin/env bash
# A path outside ASCII comes out in the ANSI code page, as the shell gave it, not converted to
# UTF-8: under code page 1252 é is the byte 0xE9, and a character that the code page lacks
# comes back as '?'.
# shellcheck source=tests/windows/lib.sh
source "$(dirname "$0")/lib.sh"
exe=$1

# personal_folder WINDOWS_PATH EXPECTED: with the Personal folder at WINDOWS_PATH, its rows print
# EXPECTED.
personal_folder() {
    set_personal "$1"
    personal_rows "$exe" "$2"
    rmdir "$(wine_text winepath -u "$1")"
}

profile=$(wine_text cmd /c echo '%USERPROFILE%')
personal_folder 'C:\caf'$'\xc3\xa9' 'C:\caf'$'\xe9'
personal_folder "$profile\\"$'\xe6\x96\x87\xe6\xa1\xa3' "$profile\\??"  # two CJK characters
