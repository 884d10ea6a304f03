#!/usr/bin/env bash
# The whole report, byte for byte, for one prepared account.
# Usage: output_test.sh CSIDL CASE_DIR, where CASE_DIR holds `env` (the environment, one
# VAR=VALUE a line), `expected` (the report) and optionally `files/` (copied into the root);
# @ROOT@ in `env` and `expected` stands for the root of the prepared tree.
# shellcheck source=tests/report/lib.sh
source "$(dirname "$0")/lib.sh"
csidl=$1
case_dir=$2

[[ -d $case_dir/files ]] && cp -a "$case_dir/files/." "$ROOT/"
environment=()
while IFS= read -r line; do
    environment+=("${line//@ROOT@/$ROOT}")
done <"$case_dir/env"
before=$(snapshot)

run_csidl "$csidl" "${environment[@]}"
check_report
diff <(sed "s|@ROOT@|$ROOT|g" "$case_dir/expected") "$WORK/out" >&2 || fail "report differs"
cp "$WORK/out" "$WORK/first"

run_csidl "$csidl" "${environment[@]}" -- --help -v 'two words' / ''
check_report
cmp "$WORK/first" "$WORK/out" || fail "arguments changed the report"

[[ $(snapshot) == "$before" ]] || fail "the run changed the file tree"
