#!/usr/bin/env bash
# The cost of the POSIX lookup: a whole csidl run against the floor, a program that prints the
# very same bytes through the same 57 printf("%s: %s\n", name, path) calls and the same C
# runtime, built the same way, with no lookup. Two accounts: a bare one (no user-dirs.dirs) and a typical desktop
# (the file that xdg-user-dirs-update writes). Reports instructions (callgrind, repeatable) and
# wall time (hyperfine), with the ratios and their targets. Needs valgrind, hyperfine and
# python3. Usage: bench/run.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1000}

cmake --preset native >/dev/null
cmake --build --preset native --target csidl >/dev/null
csidl=$PWD/build/native/csidl

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bare" "$work/desktop/.config"
cp tests/report/cases/typical_desktop/files/home/.config/user-dirs.dirs "$work/desktop/.config/"

# floor ACCOUNT: builds $work/floor-ACCOUNT (bench/floor.cpp, the same flags as csidl) with the
# rows that csidl prints for that account written in.
floor() {
    env -i HOME="$work/$1" "$csidl" >"$work/$1.report"
    mkdir -p "$work/rows-$1"
    sed 's/\\/\\\\/g; s/"/\\"/g; s/^\([^:]*\): \(.*\)$/    {"\1", "\2"},/' "$work/$1.report" \
        >"$work/rows-$1/rows.inc"
    g++ -std=c++17 -O2 -g -DNDEBUG -Wl,--as-needed -I"$work/rows-$1" bench/floor.cpp \
        -o "$work/floor-$1"
    cmp <(env -i HOME="$work/$1" "$work/floor-$1") "$work/$1.report"
}

instructions() {
    env -i HOME="$2" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null |
        sed -n 's/.*Collected : //p'
}

for account in bare desktop; do
    floor "$account"
    home=$work/$account
    echo "$account $(instructions "$work/floor-$account" "$home") $(instructions "$csidl" "$home")" \
        >>"$work/instructions"
    env -i HOME="$home" PATH=/usr/bin:/bin hyperfine --shell=none --warmup 50 --runs "$runs" \
        --export-json "$work/times-$account.json" --output=pipe \
        --command-name floor "$work/floor-$account" --command-name csidl "$csidl" >/dev/null
done

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
targets = {"bare": 1.05, "desktop": 1.08}  # instructions; wall time: 1.03 for both
names = {"bare": "bare account", "desktop": "typical desktop"}
print(f"{'account':16} {'floor instr.':>12} {'csidl instr.':>12} {'ratio':>6} {'target':>6}"
      f" {'floor ms':>15} {'csidl ms':>15} {'ratio':>6} {'target':>6}")
failed = False
for line in open(f"{work}/instructions"):
    account, floor_ir, csidl_ir = line.split()
    floor_ir, csidl_ir = int(floor_ir.replace(",", "")), int(csidl_ir.replace(",", ""))
    times = {r["command"]: r for r in json.load(open(f"{work}/times-{account}.json"))["results"]}
    ms = lambda r: f"{r['mean'] * 1000:.3f} ± {r['stddev'] * 1000:.3f}"
    ir_ratio = csidl_ir / floor_ir
    time_ratio = times["csidl"]["mean"] / times["floor"]["mean"]
    failed |= ir_ratio > targets[account] or time_ratio > 1.03
    print(f"{names[account]:16} {floor_ir:>12,} {csidl_ir:>12,} {ir_ratio:>6.3f} {targets[account]:>6.2f}"
          f" {ms(times['floor']):>15} {ms(times['csidl']):>15} {time_ratio:>6.3f} {1.03:>6.2f}")
print("every ratio within its target" if not failed else "a ratio is above its target")
PY
