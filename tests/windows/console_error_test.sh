#!/usr/bin/env bash
# A report that cannot be written is named in the words of the Windows it runs on, and legibly:
# on a console (Wine's, on a terminal), in Russian and in Japanese, the line reads as the
# system's words, whatever the console's code page; in a file, its bytes are the ANSI ones, as
# ERROR_TEXT prints them. Usage: console_error_test.sh EXE ERROR_TEXT
# shellcheck source=tests/windows/lib.sh
source "$(dirname "$0")/lib.sh"
exe=$1
error_text=$2
export LOCPATH=$WORK/locales
mkdir -p "$LOCPATH"
declare -A ansi=([ru_RU]=CP1251 [ja_JP]=CP932)
for locale in ru_RU ja_JP; do
    localedef -i "$locale" -f UTF-8 "$LOCPATH/$locale.UTF-8" || fail "cannot make the locale $locale"
    WINE_LOCALE=$locale.UTF-8
    words=$(in_locale wine "$error_text" 112 | tr -d '\r')
    [[ -n $words ]] || fail "$locale: no words for a full disk"
    expected="csidl: cannot write the report: $(iconv -f "${ansi[$locale]}" -t UTF-8 <<<"$words")"
    # A console: standard error on a terminal, the report to a full disk.
    status=0
    LC_ALL=$WINE_LOCALE LANG=$WINE_LOCALE script -qec "wine '$exe' >/dev/full" /dev/null </dev/null \
        >"$WORK/console" 2>>"$WORK/wine.err" || status=$?
    [[ $status -eq 1 ]] || fail "$locale, console: exit status $status"
    shown=$(sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g' "$WORK/console" | tr -d '\r' | grep -v '^$')
    [[ $shown == "$expected" ]] ||
        fail "$locale, console: shows '$shown', not '$expected' ($(od -An -c "$WORK/console" | head -n 4))"
    # A file: the system's ANSI bytes.
    status=0
    LC_ALL=$WINE_LOCALE LANG=$WINE_LOCALE wine "$exe" </dev/null >/dev/full 2>"$WORK/file" || status=$?
    [[ $status -eq 1 ]] || fail "$locale, file: exit status $status"
    [[ $(tr -d '\r' <"$WORK/file") == "csidl: cannot write the report: $words" ]] ||
        fail "$locale, file: '$(od -An -c "$WORK/file" | head -n 3)', not the ANSI bytes of '$expected'"
    echo "$locale: $shown"
done
