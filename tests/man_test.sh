#!/usr/bin/env bash
# The man page renders without a warning, and the forms of a user-dirs.dirs line with their
# quotes. Usage: man_test.sh PAGE
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$1" 2>&1 >/dev/null)
[[ -z $warnings ]] || fail "$1: $warnings"
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$1")
# shellcheck disable=SC2016 # the page's own text
for form in 'XDG_NAME_DIR="$HOME/path"' 'XDG_NAME_DIR="/path"'; do
    grep -qF -- "$form" <<<"$text" || fail "$1: the page does not show $form"
done
