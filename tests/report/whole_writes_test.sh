#!/usr/bin/env bash
# The report reaches a terminal, a pipe and a file in a few whole writes, not one per row, as a
# terminal's line buffering would make it: strace counts the program's writes to standard output.
# The terminal is a pseudo-terminal (script). Usage: whole_writes_test.sh CSIDL
# shellcheck source=tests/report/lib.sh
source "$(dirname "$0")/lib.sh"
csidl=$1
run=(env -i "HOME=$ROOT/home" strace -qq -e trace=write)

script -qec "${run[*]} -o '$WORK/terminal.trace' '$csidl'" /dev/null </dev/null >/dev/null
"${run[@]}" -o "$WORK/pipe.trace" "$csidl" </dev/null | cat >/dev/null
"${run[@]}" -o "$WORK/file.trace" "$csidl" </dev/null >"$WORK/report"
[[ $(wc -l <"$WORK/report") -eq 57 ]] || fail "the report is not 57 lines"
for output in terminal pipe file; do
    count=$(grep -c '^write(1,' "$WORK/$output.trace" || true)
    echo "$output: $count writes"
    ((count > 0 && count < 57)) || fail "$output: $count writes for a report of 57 rows"
done
