#!/usr/bin/env bash
# A report that cannot be written is named in the words of the Windows it runs on, and legibly:
# on a console (Wine's, on a terminal), in Russian and in Japanese, the line reads as the
# system's words, whatever the console's code page; in a file, its bytes are the ANSI ones. The
# words are written out here (Wine 8's and 10's alike), not made by code of the project's: the
# file holds exactly the line and one CR LF, and the terminal exactly the line, once its escapes
# and the lines that they alone made are taken out, and one line end (CR LF, which the terminal
# may show as CR CR LF). ERROR_TEXT
# must word them so too.
# Usage: console_error_test.sh EXE ERROR_TEXT
# shellcheck source=tests/windows/lib.sh
source "$(dirname "$0")/lib.sh"
exe=$1
error_text=$2
export LOCPATH=$WORK/locales
mkdir -p "$LOCPATH"
declare -A ansi=([ru_RU]=CP1251 [ja_JP]=CP932)
declare -A said=([ru_RU]='Диск полностью заполнен' [ja_JP]='ディスクがいっぱいです。')
for locale in ru_RU ja_JP; do
    localedef -i "$locale" -f UTF-8 "$LOCPATH/$locale.UTF-8" || fail "cannot make the locale $locale"
    WINE_LOCALE=$locale.UTF-8
    line="csidl: cannot write the report: ${said[$locale]}"
    words=$(in_locale wine "$error_text" 112 | tr -d '\r' | iconv -f "${ansi[$locale]}" -t UTF-8)
    [[ $words == "${said[$locale]}" ]] || fail "$locale: the system words a full disk '$words', not '${said[$locale]}'"
    # A console: standard error on a terminal, the report to a full disk.
    status=0
    LC_ALL=$WINE_LOCALE LANG=$WINE_LOCALE script -qec "wine '$exe' >/dev/full" /dev/null </dev/null \
        >"$WORK/console" 2>>"$WORK/wine.err" || status=$?
    [[ $status -eq 1 ]] || fail "$locale, console: exit status $status"
    sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g; s/\r\r$/\r/; /^\r*$/d' "$WORK/console" >"$WORK/shown"
    printf '%s\r\n' "$line" >"$WORK/expected"
    cmp -s "$WORK/expected" "$WORK/shown" ||
        fail "$locale, console: shows $(od -An -c "$WORK/shown" | tr -s ' ' | head -n 4), not '$line' and CR LF"
    # A file: the system's ANSI bytes.
    status=0
    LC_ALL=$WINE_LOCALE LANG=$WINE_LOCALE wine "$exe" </dev/null >/dev/full 2>"$WORK/file" || status=$?
    [[ $status -eq 1 ]] || fail "$locale, file: exit status $status"
    printf '%s\r\n' "$line" | iconv -f UTF-8 -t "${ansi[$locale]}" >"$WORK/expected"
    cmp -s "$WORK/expected" "$WORK/file" ||
        fail "$locale, file: $(od -An -tx1 "$WORK/file" | head -n 3), not the ${ansi[$locale]} bytes of '$line' and CR LF"
    echo "$locale: $line"
done
