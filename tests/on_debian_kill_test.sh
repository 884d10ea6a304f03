#!/usr/bin/env bash
# tests/on_debian.sh killed cannot reach the host: killed with SIGKILL while the README's run
# command builds in the chroot, it leaves nothing mounted and no process behind, the host's /dev
# is whole, and the next run (`on_debian.sh clean`) removes what it left; stopped with SIGTERM
# during the bootstrap, it is gone within seconds, having removed everything. Its runs' directory
# has a blank in its name. Needs root, and the Debian mirror that on_debian.sh uses.
# Usage: on_debian_kill_test.sh [RELEASE]   (default: bookworm)
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
release=${1:-bookworm}
runs=$(mktemp -d "${TMPDIR:-/tmp}/csidl kill test.XXXXXX")
log=$runs.log
trap 'rm -f "$log"; rmdir "$runs" 2>/dev/null || true' EXIT

# What must be left of the host: its device nodes, as they are now.
devices() { find /dev -maxdepth 1 -printf '%f %y %D %i\n' | sort; }
devices_before=$(devices)

# Mount points below the runs' directory, with /proc/self/mountinfo's escapes undone.
mounted_below_runs() {
    while read -r _ _ _ _ point _; do
        printf -v point '%b' "${point//\\/\\0}"
        [[ $point != "$runs"/* ]] || printf '%s\n' "$point"
    done </proc/self/mountinfo
}
# Processes whose root or working directory lies below the runs' directory: by its path, or, for
# a process whose root is a run's system made the root of its mount namespace, by the directory
# itself (its device and inode).
processes_in_runs() {
    local process roots
    roots=$(find "$runs" -mindepth 2 -maxdepth 2 -name root -type d -printf '%D:%i\n' 2>/dev/null)
    for process in /proc/[0-9]*; do
        if [[ $(readlink "$process/root" 2>/dev/null) == "$runs"/* || $(readlink "$process/cwd" 2>/dev/null) == "$runs"/* ]] ||
            { [[ -n $roots ]] && grep -qxF -- "$(stat -L -c '%d:%i' "$process/root" 2>/dev/null)" <<<"$roots"; }; then
            echo "${process#/proc/}"
        fi
    done
}
# wait_for SECONDS CONDITION...: until CONDITION holds, for at most SECONDS.
wait_for() {
    local limit=$((SECONDS + $1))
    shift
    until "$@"; do
        ((SECONDS < limit)) || return 1
        sleep 0.5
    done
}
nothing_left() { [[ -z $(mounted_below_runs) && -z $(processes_in_runs) ]]; }
in_log() { grep -qF -- "$1" "$log"; }

# SIGKILL while the run command builds in the chroot.
TMPDIR=$runs bash "$TESTS_DIR/on_debian.sh" "$release" run >"$log" 2>&1 &
run=$!
wait_for 600 in_log "== Debian $release: cmake -S" || fail "the build never began: $(tail -5 "$log")"
in_chroot() { [[ -n $(processes_in_runs) ]]; }
wait_for 30 in_chroot || fail "nothing ran in the chroot: $(tail -5 "$log")"
[[ -z $(mounted_below_runs) ]] || fail "the chroot's mounts reached the host: $(mounted_below_runs)"
kill -KILL "$run"
wait "$run" 2>/dev/null || true
! in_log "passed" || fail "the run ended before it was killed"
wait_for 30 nothing_left ||
    fail "left behind: mounts $(mounted_below_runs | tr '\n' ' '), processes $(processes_in_runs | tr '\n' ' ')"
[[ $(stat -c '%F %t:%T' /dev/null) == "character special file 1:3" ]] || fail "/dev/null is gone"
[[ $(devices) == "$devices_before" ]] || fail "the host's /dev changed: $(diff <(echo "$devices_before") <(devices))"
[[ -n $(find "$runs" -mindepth 1 -maxdepth 1 -name 'csidl-*') ]] || fail "the killed run left nothing to clean"
# Beside them, another user's directory of the same name and mark, whose process is gone: it is
# not this run's to remove, and is named.
stranger=$runs/csidl-$release.OTHERS
mkdir "$stranger"
echo 999999999 >"$stranger/csidl-on-debian.pid"
chown -R 65534 "$stranger"
TMPDIR=$runs bash "$TESTS_DIR/on_debian.sh" clean >"$log" 2>&1
[[ -d $stranger ]] || fail "another user's directory was removed"
in_log "left alone, not a run's of this user: $stranger" || fail "the stranger's directory was not named: $(cat "$log")"
rm -rf "$stranger"
[[ -z $(find "$runs" -mindepth 1 -maxdepth 1) ]] || fail "the remains were not removed: $(ls -A "$runs")"
echo "SIGKILL during the build: nothing mounted or running is left, /dev is whole, the remains are removed"

# SIGTERM during the bootstrap.
TMPDIR=$runs bash "$TESTS_DIR/on_debian.sh" "$release" run >"$log" 2>&1 &
run=$!
wait_for 60 in_log "== Debian $release from" || fail "the bootstrap never began: $(tail -5 "$log")"
sleep 3
kill -TERM "$run"
stopped=$SECONDS
status=0
wait "$run" || status=$?
((SECONDS - stopped <= 15)) || fail "SIGTERM took $((SECONDS - stopped)) s to stop the run"
((status != 0)) || fail "a run stopped by SIGTERM said it passed"
! in_log "passed" || fail "a run stopped by SIGTERM said it passed"
nothing_left || fail "SIGTERM left mounts or processes"
[[ -z $(find "$runs" -mindepth 1 -maxdepth 1) ]] || fail "SIGTERM left files: $(ls -A "$runs")"
echo "SIGTERM during the bootstrap: stopped in $((SECONDS - stopped)) s with status $status, nothing left"
