#!/usr/bin/env bash
# Installs what the test suites need (tests/install_packages.sh), then builds and runs every
# suite, each with `cmake --workflow`: native, native under the sanitizers, the fuzzers for
# about a minute each, and the Windows program under Wine in a 32-bit and a 64-bit prefix; then
# builds the release twice and holds the two to the same bytes (tests/reproducible_test.sh).
# Nothing is skipped: a test that cannot run is a failure.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== The packages that the suites need (the first time: 3 to 4 minutes)"
bash tests/install_packages.sh
export CSIDL_REQUIRE_TESTS=ON  # configure fails rather than leave a test out

declare -A takes=([native]="about a minute" [native-asan]="about a minute"
                  [fuzz]="about 2 minutes, a minute for each fuzzer"
                  [windows-x86]="about 2 minutes, most of it making two Wine prefixes")
for suite in native native-asan fuzz windows-x86; do
    echo "== The $suite suite: configure, build, test (${takes[$suite]})"
    cmake --workflow --preset "$suite"
done
echo "== Releases: built twice and compared, the commit's sources only, 1.1.0 rebuilt, signed and rebuilt, attacked, the pages' commands (about 8 minutes)"
bash tests/reproducible_test.sh
bash tests/release_sources_test.sh
bash tests/rebuild_test.sh
bash tests/signed_release_test.sh
bash tests/release_attacks_test.sh
bash tests/pages_commands_test.sh
echo "Every suite passed."
