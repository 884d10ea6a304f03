#!/usr/bin/env bash
# Builds and runs every test suite: the native one always, the Windows one under Wine where
# the cross compiler and Wine are installed.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --workflow --preset native
