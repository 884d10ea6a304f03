#!/usr/bin/env bash
# The Linux downloads in fresh Debian 11, 12 and 13 systems (on_debian.sh RELEASE downloads): the
# static programs for x86-64 and ARM64, made from these sources as a release makes them
# (downloads.sh), and the amd64 .deb, which installs where the C library is new enough for it.
# Needs root. Usage: downloads_on_debian.sh [RELEASE...]  (default: bullseye bookworm trixie)
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$TESTS_DIR/downloads.sh" "$TESTS_DIR/.." "$work/made" >/dev/null
ls "$work/made/packages"
(($#)) || set -- bullseye bookworm trixie
for release in "$@"; do
    bash "$TESTS_DIR/on_debian.sh" "$release" downloads "$work/made/packages"
done
