#!/usr/bin/env bash
# The cost of the POSIX lookup, for the two programs that ship for Linux on x86-64:
#   - the .deb's, as it is released (the release preset: Debian's default flags, hardening
#     included), against the floor, a program built the same way that prints the very same bytes
#     the cheapest plain way (each line put together with memcpy and written by one fwrite)
#     through the same C runtime, with no lookup (bench/floor.cpp);
#   - the static one (the release-linux-x86_64 preset, musl), against /bin/true and the floor
#     built the same way.
# Two accounts: a bare one (no user-dirs.dirs) and a typical desktop (the file that
# xdg-user-dirs-update writes). Every program runs with the same environment. Reports
# instructions (callgrind, repeatable), with their ratios and targets, and wall time (hyperfine,
# in rounds that alternate the programs compared, so that a machine that drifts slows both
# alike). Exits 1 when an instruction ratio is above its target, or when the static program takes
# longer than /bin/true. Needs valgrind, hyperfine, python3, dpkg-dev and musl-dev.
# Usage: bench/run.sh [RUNS]  (RUNS of each program per account, in 20 rounds; default 2000)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-2000}
rounds=20
for tool in valgrind:valgrind hyperfine:hyperfine python3:python3 dpkg-buildflags:dpkg-dev; do
    command -v "${tool%%:*}" >/dev/null ||
        { echo "bench/run.sh needs ${tool%%:*}: apt-get install ${tool#*:} (Debian, Ubuntu)" >&2; exit 1; }
done
[[ -f /usr/lib/x86_64-linux-musl/libc.a ]] ||
    { echo "bench/run.sh needs musl: apt-get install musl-dev (Debian, Ubuntu)" >&2; exit 1; }
echo "Four builds, then each program ${runs} times per account under hyperfine: about two minutes"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bare" "$work/desktop/.config"
cp tests/report/cases/typical_desktop/files/home/.config/user-dirs.dirs "$work/desktop/.config/"
true=/bin/true

# In each build tree, csidl and the floor, configured as the preset builds csidl.
for build in release release-linux-x86_64; do
    mkdir -p "$work/$build/rows"
    cmake --preset "$build" -B "$work/$build/tree" -DCSIDL_FLOOR_ROWS="$work/$build/rows" >/dev/null
    cmake --build "$work/$build/tree" --target csidl >/dev/null
done

# instructions PROGRAM ACCOUNT: a whole run's, as callgrind counts them.
instructions() {
    env -i HOME="$work/$2" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" \
        2>&1 >/dev/null | sed -n 's/.*Collected : //p'
}
# wall_times ACCOUNT NAME FIRST SECOND: hyperfine's runs of both, in rounds that alternate them.
wall_times() {
    local round order
    for ((round = 0; round < rounds; round++)); do
        order=("$3" "$4")
        ((round % 2 == 0)) || order=("$4" "$3")
        env -i HOME="$work/$1" PATH=/usr/bin:/bin hyperfine --shell=none --warmup 20 \
            --runs $((runs / rounds)) --output=pipe --export-json "$work/$1.$2.$round.json" \
            "${order[@]}" >/dev/null 2>>"$work/hyperfine.log"
    done
}

for account in bare desktop; do
    home=$work/$account
    for build in release release-linux-x86_64; do
        csidl=$work/$build/tree/csidl
        # The floor prints the rows that csidl prints for this account.
        env -i HOME="$home" "$csidl" >"$work/$account.report"
        sed 's/\\/\\\\/g; s/"/\\"/g; s/^\([^:]*\): \(.*\)$/    {"\1", "\2"},/' "$work/$account.report" \
            >"$work/$build/rows/rows.inc"
        cmake --build "$work/$build/tree" --target csidl_floor >/dev/null
        cp "$work/$build/tree/csidl_floor" "$work/$build/floor-$account"
        cmp <(env -i HOME="$home" "$work/$build/floor-$account") "$work/$account.report"
        instructions "$work/$build/floor-$account" "$account" >"$work/$account.$build.floor"
        instructions "$csidl" "$account" >"$work/$account.$build.csidl"
    done
    instructions "$true" "$account" >"$work/$account.true"
    wall_times "$account" dynamic "$work/release/floor-$account" "$work/release/tree/csidl"
    wall_times "$account" static "$true" "$work/release-linux-x86_64/tree/csidl"
done

python3 - "$work" "$true" <<'PY'
import glob, json, statistics, sys

work, true = sys.argv[1], sys.argv[2]
accounts = {"bare": "bare account", "desktop": "typical desktop"}
failed = False


def count(name):
    return int(open(f"{work}/{name}").read().replace(",", ""))


def wall(account, kind, base):
    """Medians in ms of base and csidl, and the median of the rounds' ratios, so that a round
    the machine slows counts as one round."""
    times = {"base": [], "csidl": []}
    ratios = []
    for round_file in glob.glob(f"{work}/{account}.{kind}.*.json"):
        medians = {}
        for result in json.load(open(round_file))["results"]:
            program = "base" if result["command"] == base(account) else "csidl"
            times[program] += result["times"]
            medians[program] = statistics.median(result["times"])
        ratios.append(medians["csidl"] / medians["base"])
    return (statistics.median(times["base"]) * 1000, statistics.median(times["csidl"]) * 1000,
            statistics.median(ratios))


print("The .deb's program (glibc) against its floor:")
print(f"{'account':16} {'floor instr.':>12} {'csidl instr.':>12} {'ratio':>6} {'target':>6}"
      f" {'floor ms':>8} {'csidl ms':>8} {'ratio':>6}")
for account, target in (("bare", 1.15), ("desktop", 1.20)):
    floor, csidl = count(f"{account}.release.floor"), count(f"{account}.release.csidl")
    floor_ms, csidl_ms, time_ratio = wall(account, "dynamic",
                                          lambda a: f"{work}/release/floor-{a}")
    failed |= csidl / floor > target
    print(f"{accounts[account]:16} {floor:>12,} {csidl:>12,} {csidl / floor:>6.3f} {target:>6.2f}"
          f" {floor_ms:>8.3f} {csidl_ms:>8.3f} {time_ratio:>6.3f}")

target = 0.40
print("\nThe static program (musl) against /bin/true and its floor:")
print(f"{'account':16} {'true instr.':>11} {'floor instr.':>12} {'csidl instr.':>12} {'ratio':>6}"
      f" {'target':>6} {'true ms':>8} {'csidl ms':>8} {'ratio':>6}")
for account in accounts:
    true_ir = count(f"{account}.true")
    floor = count(f"{account}.release-linux-x86_64.floor")
    csidl = count(f"{account}.release-linux-x86_64.csidl")
    true_ms, csidl_ms, time_ratio = wall(account, "static", lambda a: true)
    failed |= csidl / true_ir > target or time_ratio > 1
    print(f"{accounts[account]:16} {true_ir:>11,} {floor:>12,} {csidl:>12,} {csidl / true_ir:>6.3f}"
          f" {target:>6.2f} {true_ms:>8.3f} {csidl_ms:>8.3f} {time_ratio:>6.3f}")
print("a ratio is above its target" if failed else "every ratio within its target")
sys.exit(1 if failed else 0)
PY
