#!/usr/bin/env bash
# Builds and runs every test suite: the native one always, the Windows one under Wine where
# the cross compiler and Wine are installed.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset native
if command -v i686-w64-mingw32-g++ >/dev/null && command -v wine >/dev/null; then
    cmake --workflow --preset windows-x86
else
    echo "Windows suite skipped: i686-w64-mingw32-g++ or wine is not installed (see README)."
fi
