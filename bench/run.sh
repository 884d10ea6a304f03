#!/usr/bin/env bash
# The cost of the POSIX lookup: a whole run of csidl as it is released (the release preset:
# Debian's default flags, hardening included) against the floor, a program built the same way
# that prints the very same bytes the cheapest plain way (each line put together with memcpy and
# written by one fwrite) through the same C runtime, with no lookup (bench/floor.cpp). Two accounts: a bare one (no
# user-dirs.dirs) and a typical desktop (the file that xdg-user-dirs-update writes). Reports
# instructions (callgrind, repeatable), with their ratios and targets, and wall time (hyperfine,
# in rounds that alternate the two programs, so that a machine that drifts slows both alike),
# which varies too much on a virtual machine to hold to a target. Exits 1 when an instruction
# ratio is above its target. Needs valgrind, hyperfine, python3 and dpkg-dev.
# Usage: bench/run.sh [RUNS]  (RUNS of each program per account, in 20 rounds; default 2000)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-2000}
rounds=20
for tool in valgrind:valgrind hyperfine:hyperfine python3:python3 dpkg-buildflags:dpkg-dev; do
    command -v "${tool%%:*}" >/dev/null ||
        { echo "bench/run.sh needs ${tool%%:*}: apt-get install ${tool#*:} (Debian, Ubuntu)" >&2; exit 1; }
done
echo "Two builds, then each program ${runs} times per account under hyperfine: about a minute"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bare" "$work/desktop/.config" "$work/rows"
cp tests/report/cases/typical_desktop/files/home/.config/user-dirs.dirs "$work/desktop/.config/"

# csidl and the floor from one build tree, configured as the release preset builds csidl.
build=$work/build
cmake --preset release -B "$build" -DCSIDL_FLOOR_ROWS="$work/rows" >/dev/null
cmake --build "$build" --target csidl >/dev/null
csidl=$build/csidl

for account in bare desktop; do
    home=$work/$account
    # The floor prints the rows that csidl prints for this account.
    env -i HOME="$home" "$csidl" >"$work/$account.report"
    sed 's/\\/\\\\/g; s/"/\\"/g; s/^\([^:]*\): \(.*\)$/    {"\1", "\2"},/' "$work/$account.report" \
        >"$work/rows/rows.inc"
    cmake --build "$build" --target csidl_floor >/dev/null
    cp "$build/csidl_floor" "$work/floor-$account"
    cmp <(env -i HOME="$home" "$work/floor-$account") "$work/$account.report"

    for program in floor csidl; do
        binary=$csidl
        [[ $program == floor ]] && binary=$work/floor-$account
        env -i HOME="$home" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$binary" \
            2>&1 >/dev/null | sed -n 's/.*Collected : //p' >"$work/$account.$program.instructions"
    done

    for ((round = 0; round < rounds; round++)); do
        order=("$work/floor-$account" "$csidl")
        ((round % 2 == 0)) || order=("$csidl" "$work/floor-$account")
        env -i HOME="$home" PATH=/usr/bin:/bin hyperfine --shell=none --warmup 20 \
            --runs $((runs / rounds)) --output=pipe --export-json "$work/$account.$round.json" \
            "${order[@]}" >/dev/null 2>>"$work/hyperfine.log"
    done
done

python3 - "$work" "$csidl" <<'PY'
import glob, json, statistics, sys

work, csidl = sys.argv[1], sys.argv[2]
accounts = {"bare": ("bare account", 1.08), "desktop": ("typical desktop", 1.13)}
print(f"{'account':16} {'floor instr.':>12} {'csidl instr.':>12} {'ratio':>6} {'target':>6}"
      f" {'floor ms':>8} {'csidl ms':>8} {'ratio':>6}")
failed = False
for account, (name, target) in accounts.items():
    ir = {p: int(open(f"{work}/{account}.{p}.instructions").read().replace(",", ""))
          for p in ("floor", "csidl")}
    # Medians, which a run that the machine interrupts moves least; the wall-time ratio is the
    # median of the rounds' ratios, so that a round the machine slows counts as one round.
    times = {"floor": [], "csidl": []}
    round_ratios = []
    for round_file in glob.glob(f"{work}/{account}.*.json"):
        medians = {}
        for result in json.load(open(round_file))["results"]:
            program = "csidl" if result["command"] == csidl else "floor"
            times[program] += result["times"]
            medians[program] = statistics.median(result["times"])
        round_ratios.append(medians["csidl"] / medians["floor"])
    ms = {p: statistics.median(t) * 1000 for p, t in times.items()}
    ir_ratio, time_ratio = ir["csidl"] / ir["floor"], statistics.median(round_ratios)
    failed |= ir_ratio > target
    print(f"{name:16} {ir['floor']:>12,} {ir['csidl']:>12,} {ir_ratio:>6.3f} {target:>6.2f}"
          f" {ms['floor']:>8.3f} {ms['csidl']:>8.3f} {time_ratio:>6.3f}")
print("an instruction ratio is above its target" if failed else
      "every instruction ratio within its target")
sys.exit(1 if failed else 0)
PY
