# Shared by every shell test: sourced, not run.
# shellcheck shell=bash
set -euo pipefail
export LC_ALL=C  # lengths and comparisons in bytes

TESTS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
readonly TESTS_DIR

fail() {
    printf 'FAIL: %s\n' "$*" >&2
    exit 1
}

# The report's names, in table order.
table_names() {
    sed 's/: .*//' "$TESTS_DIR/report/cases/bare_account/expected"
}
