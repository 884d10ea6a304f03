#!/usr/bin/env bash
# The man page renders without a warning. Usage: man_test.sh PAGE
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "$1: $warnings"
