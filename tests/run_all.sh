#!/usr/bin/env bash
# Installs what the test suites need (tests/install_packages.sh), then builds and runs every
# suite, each with `cmake --workflow`: native, native under the sanitizers, the fuzzers for
# about a minute each, and the Windows program under Wine in a 32-bit and a 64-bit prefix; then
# builds the release twice and holds the two to the same bytes (tests/reproducible_test.sh).
# Nothing is skipped: a test that cannot run is a failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tests/install_packages.sh
export CSIDL_REQUIRE_TESTS=ON  # configure fails rather than leave a test out

for suite in native native-asan fuzz windows-x86; do
    cmake --workflow --preset "$suite"
done
bash tests/reproducible_test.sh
bash tests/release_sources_test.sh
bash tests/rebuild_test.sh
echo "Every suite passed."
