#!/usr/bin/env bash
# What each optimisation kept in the POSIX lookup saves. Each patch in bench/without/ undoes one
# of them; the released program (the release preset) is built from this tree as it is and once
# without each, and callgrind counts a whole run's instructions in a bare account, a typical
# desktop (the file that xdg-user-dirs-update writes) and that desktop with 40 more variables in
# the environment, as a desktop session has. What it prints is a figure, not a verdict: a choice
# stays where it reads as plainly as what it replaces (bench/README.md). It exits 1 when a patch
# no longer applies. Needs valgrind; takes under a minute. With --check, only checks that every
# patch still applies to this tree.
# Usage: bench/choices.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
patches=(bench/without/*.patch)
if [[ ${1:-} == --check ]]; then
    for patch in "${patches[@]}"; do
        git apply --check "$patch" || { echo "bench/choices.sh: $patch no longer applies" >&2; exit 1; }
    done
    exit 0
fi
command -v valgrind >/dev/null ||
    { echo "bench/choices.sh needs valgrind: apt-get install valgrind (Debian, Ubuntu)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bare" "$work/desktop/.config"
cp tests/report/cases/typical_desktop/files/home/.config/user-dirs.dirs "$work/desktop/.config/"
variables=()
for i in $(seq -w 1 40); do variables+=("VARIABLE_$i=value"); done

# instructions BINARY: the three accounts' counts.
instructions() {
    local -a accounts=("HOME=$work/bare" "HOME=$work/desktop" "HOME=$work/desktop ${variables[*]}")
    local account
    for account in "${accounts[@]}"; do
        # shellcheck disable=SC2086 # each account is its variables, split at blanks
        env -i $account valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 \
            >/dev/null | sed -n 's/.*Collected : //p'
    done
}

# build NAME [PATCH]: this tree's tracked files, with PATCH applied, built as released.
build() {
    local source=$work/$1
    mkdir -p "$source"
    git ls-files -z | tar --null -T - -c | tar -x -C "$source"
    if [[ -n ${2:-} ]]; then
        git apply --directory="$source" --unsafe-paths "$2" ||
            { echo "bench/choices.sh: $2 no longer applies" >&2; exit 1; }
    fi
    cmake --preset release -S "$source" -B "$source/build" >/dev/null
    cmake --build "$source/build" --target csidl >/dev/null
    instructions "$source/build/csidl" >"$work/$1.instructions"
}

echo "$((${#patches[@]} + 1)) builds of the released program, each counted in three accounts: under a minute"
build as_it_is
mapfile -t base <"$work/as_it_is.instructions"
printf '%-26s %24s %24s %24s\n' "without" "bare account" "typical desktop" "desktop, 40 variables"
printf '%-26s %24s %24s %24s\n' "(as it is)" "${base[0]}" "${base[1]}" "${base[2]}"
for patch in "${patches[@]}"; do
    name=$(basename "$patch" .patch)
    build "$name" "$PWD/$patch"
    # Each account's instructions more without the choice, and their share of the run as it is.
    paste "$work/as_it_is.instructions" "$work/$name.instructions" |
        awk -v name="$name" '{ more = $2 - $1; share = 100 * more / $1
                               row = row sprintf(" %24s", sprintf("%+d (%.2f %%)", more, share)) }
                             END { printf "%-26s%s\n", name, row }'
done
