#!/usr/bin/env bash
# Builds and runs every test suite: native, native under the sanitizers, the fuzzer for about
# a minute, and the Windows program under Wine. A suite whose tools are missing is skipped
# with one line saying so.
set -euo pipefail
cd "$(dirname "$0")/.."

have() { command -v "$@" >/dev/null; }

cmake --workflow --preset native
cmake --workflow --preset native-asan

probe='extern "C" int LLVMFuzzerTestOneInput(const char *, unsigned long) { return 0; }'
if have clang++ && clang++ -x c++ -fsanitize=fuzzer -o /dev/null - <<<"$probe" 2>/dev/null; then
    cmake --workflow --preset fuzz
else
    echo "Fuzz suite skipped: clang++ with libFuzzer is not installed (see README)."
fi

if have i686-w64-mingw32-g++ && have wine; then
    cmake --workflow --preset windows-x86
else
    echo "Windows suite skipped: i686-w64-mingw32-g++ or wine is not installed (see README)."
fi
