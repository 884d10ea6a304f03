#!/usr/bin/env bash
# On a double-byte code page (932, Japanese) the shell cuts a path too long for the buffer to
# its first 259 bytes, without splitting a character, returns TRUE and leaves the buffer's last
# byte as it was. Such a row prints empty; a path of 259 bytes prints whole. The Japanese locale
# is made here, in a directory of the test's own (LOCPATH), so the system needs no change.
# shellcheck source=tests/windows/lib.sh
source "$(dirname "$0")/lib.sh"
exe=$1
export LOCPATH=$WORK/locales
mkdir -p "$LOCPATH"
localedef -i ja_JP -f UTF-8 "$LOCPATH/ja_JP.UTF-8" || fail "cannot make the Japanese locale"
WINE_LOCALE=ja_JP.UTF-8

# Folders whose ANSI names (山 is two bytes in code page 932) are 259 to 263 bytes long, each name
# ending in a double-byte character: C:\, 100 bytes, \, the rest and six 山.
first=$(printf 'a%.0s' {1..100})
for length in 259 260 261 263; do
    folder="C:\\$first\\$(printf 'b%.0s' $(seq $((length - 116))))山山山山山山"
    ansi=$(printf '%s' "$folder" | iconv -f UTF-8 -t CP932)
    [[ ${#ansi} -eq $length ]] || fail "the folder's ANSI name is ${#ansi} bytes, not $length"
    set_personal "$folder"
    expected=
    ((length > 259)) || expected=$ansi
    personal_rows "$exe" "$expected"
    rm -rf "$(wine_text winepath -u "C:\\$first")"
done
