#!/usr/bin/env bash
# Against a lookup that fails and leaves junk in the buffer, every row is its name, a colon
# and a blank, and nothing after.
# shellcheck source=tests/report/lib.sh
source "$(dirname "$0")/lib.sh"
run_csidl "$1"
[[ $STATUS -eq 0 ]] || fail "exit status $STATUS"
[[ ! -s $WORK/err ]] || fail "standard error: $(cat "$WORK/err")"
diff <(table_names | sed 's/$/: /') "$WORK/out" >&2 || fail "a failed row printed a path"
