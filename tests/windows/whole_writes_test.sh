#!/usr/bin/env bash
# The report reaches a console, a pipe and a file in a few whole writes, not one per byte (a
# round trip to the console's host each) nor one per row, at most 10: Wine's relay trace counts the
# program's own calls of KERNEL32's WriteConsole and WriteFile, those of the thread that asks the
# shell.
# The console is a pseudo-terminal (script). Usage: whole_writes_test.sh EXE
# shellcheck source=tests/common.sh
source "$(dirname "$0")/../common.sh"
exe=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# writes TRACE: the calls of WriteConsoleW and WriteFile by the thread that called
# SHGetSpecialFolderPathA.
writes() {
    local thread
    thread=$(grep -m1 -o '^[0-9a-f]*:Call shell32\.SHGetSpecialFolderPathA' "$1" | cut -d: -f1)
    [[ -n $thread ]] || fail "no lookup in the trace"
    grep -cE "^$thread:Call KERNEL32\.(WriteConsoleW|WriteConsoleA|WriteFile)\(" "$1" || true
}

export WINEDEBUG=+relay
script -qec "wine '$exe' 2>'$work/console.trace'" /dev/null </dev/null >/dev/null
wine "$exe" 2>"$work/pipe.trace" </dev/null | cat >/dev/null
wine "$exe" 2>"$work/file.trace" </dev/null >"$work/report"
for output in console pipe file; do
    count=$(writes "$work/$output.trace")
    echo "$output: $count writes"
    ((count > 0 && count <= 10)) || fail "$output: $count writes for a report of 57 rows, more than 10"
done
