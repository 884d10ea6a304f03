#!/usr/bin/env bash
# Installs what the test suites need (tests/install_packages.sh), then builds and runs every
# suite, each with `cmake --workflow`: native, native under the sanitizers, the fuzzers for
# about a minute each, and the Windows program under Wine in a 32-bit and a 64-bit prefix; then
# builds the release twice and holds the two to the same bytes (tests/reproducible_test.sh).
# Nothing is skipped: a test that cannot run is a failure.
set -euo pipefail
cd "$(dirname "$0")/.."

# took WHAT COMMAND...: runs COMMAND, then says how long WHAT took.
took() {
    local what=$1 start=$SECONDS
    shift
    "$@"
    echo "== $what: $((SECONDS - start)) s"
}
echo "== The packages that the suites need"
took "The packages" bash tests/install_packages.sh
export CSIDL_REQUIRE_TESTS=ON  # configure fails rather than leave a test out

for suite in native native-asan fuzz windows-x86; do
    echo "== The $suite suite: configure, build, test"
    took "The $suite suite" cmake --workflow --preset "$suite"
done
echo "== Releases: built twice and compared, the commit's sources only, 1.1.0 rebuilt, signed and rebuilt, attacked, escaped from, the pages' commands"
for test in reproducible release_sources rebuild signed_release release_attacks release_escapes pages_commands; do
    took "tests/${test}_test.sh" bash "tests/${test}_test.sh"
done
echo "Every suite passed."
