#!/usr/bin/env bash
# The executable checker rejects a program built wrongly, and says why.
# Usage: rejected_test.sh CHECKER EXE VERSION COPYRIGHT EXPECTED_MESSAGE...
# shellcheck source=tests/common.sh
source "$(dirname "$0")/../common.sh"
checker=$1
exe=$2
status=0
messages=$(python3 "$checker" "$exe" "$3" "$4" 2>&1 >/dev/null) || status=$?
[[ $status -eq 1 ]] || fail "the checker exited $status for $exe: $messages"
for expected in "${@:5}"; do
    grep -qF "FAIL: $expected" <<<"$messages" || fail "no '$expected' in: $messages"
done
