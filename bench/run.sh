#!/usr/bin/env bash
# Times a whole csidl run against (a) the floor, a program that only prints the same 57 lines
# through the same C runtime, and (b) one lookup by the freedesktop peer, `xdg-user-dir
# DOCUMENTS`; prints the ratios. Needs hyperfine and python3. Usage: bench/run.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1000}

cmake --preset native >/dev/null
cmake --build --preset native --target csidl >/dev/null
csidl=$PWD/build/native/csidl

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir -p "$home/.config"
cp tests/report/cases/typical_desktop/files/home/.config/user-dirs.dirs "$home/.config/"

# The floor: csidl's own output for this home, as fixed lines, built the way csidl is.
env -i HOME="$home" "$csidl" >"$work/report"
{
    echo '#include <cstdio>'
    echo 'int main() {'
    while IFS= read -r line; do
        printf '    std::printf("%%s\\n", "%s");\n' "$line"
    done <"$work/report"
    echo '    return 0;'
    echo '}'
} >"$work/floor.cpp"
g++ -std=c++17 -O2 -g -Wl,--as-needed "$work/floor.cpp" -o "$work/floor"
cmp <("$work/floor") "$work/report"

env -i HOME="$home" PATH=/usr/bin:/bin hyperfine --shell=none --warmup 50 --runs "$runs" \
    --export-json "$work/times.json" --output=pipe \
    --command-name floor "$work/floor" \
    --command-name csidl "$csidl" \
    --command-name 'xdg-user-dir DOCUMENTS' 'xdg-user-dir DOCUMENTS'

# Instructions, counted by callgrind: repeatable where times are noisy.
instructions() {
    env -i HOME="$home" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        sed -n 's/.*Collected : //p'
}
if command -v valgrind >/dev/null; then
    floor_ir=$(instructions "$work/floor")
    csidl_ir=$(instructions "$csidl")
    echo "instructions: floor $floor_ir, csidl $csidl_ir ($((csidl_ir - floor_ir)) more)"
fi

python3 - "$work/times.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
floor, csidl, peer = (results[n] for n in ("floor", "csidl", "xdg-user-dir DOCUMENTS"))
ms = lambda r: f"{r['mean'] * 1000:.3f} ms ± {r['stddev'] * 1000:.3f}"
print(f"floor:                  {ms(floor)}")
print(f"csidl:                  {ms(csidl)}")
print(f"xdg-user-dir DOCUMENTS: {ms(peer)}")
print(f"csidl / floor:          {csidl['mean'] / floor['mean']:.3f} (goal: at most 1.10)")
print(f"csidl / xdg-user-dir:   {csidl['mean'] / peer['mean']:.3f}")
PY
