#!/usr/bin/env bash
# The report against a lookup that leaves every kind of buffer (tests/fake_lookup.cpp): each row
# is its name, a colon and a blank, then the path only where it is one whole line.
# shellcheck source=tests/report/lib.sh
source "$(dirname "$0")/lib.sh"
run_csidl "$1"
[[ $STATUS -eq 0 ]] || fail "exit status $STATUS"
[[ ! -s $WORK/err ]] || fail "standard error: $(cat "$WORK/err")"
longest=/$(printf 'p%.0s' {1..258})
table_names | sed "s|^CSIDL_DESKTOP\$|&: /desk top~|; s|^CSIDL_PROFILE\$|&: $longest|; /: /!s/\$/: /" \
    >"$WORK/expected"
diff "$WORK/expected" "$WORK/out" >&2 || fail "a row printed what is not one whole path"
