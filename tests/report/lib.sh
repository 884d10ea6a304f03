# Shared by the report's end-to-end tests: sourced, not run.
# shellcheck shell=bash
# shellcheck source=tests/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../common.sh"

readonly RUN_LIMIT=10  # seconds: a run that takes longer is a hang

# A scratch directory for the test, removed when it ends: $WORK/root is the file tree that
# csidl sees (its home is $WORK/root/home), $WORK/out and $WORK/err what a run printed.
# Processes named in KILL_AT_EXIT are killed first.
WORK=$(mktemp -d)
KILL_AT_EXIT=()
cleanup() {
    ((${#KILL_AT_EXIT[@]} == 0)) || kill "${KILL_AT_EXIT[@]}" 2>/dev/null || true
    chmod -R u+rwx "$WORK" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT
readonly ROOT=$WORK/root
mkdir -p "$ROOT/home"

# run_csidl PROGRAM [VAR=VALUE...] [-- ARG...]: runs PROGRAM with only the given environment,
# no standard input and a time limit; sets STATUS.
run_csidl() {
    local program=$1
    shift
    local -a environment=()
    while (($#)) && [[ $1 != -- ]]; do
        environment+=("$1")
        shift
    done
    (($#)) && shift
    STATUS=0
    timeout "$RUN_LIMIT" env -i "${environment[@]}" "${RUN_AS[@]}" "${EMULATOR[@]}" "$program" "$@" \
        </dev/null >"$WORK/out" 2>"$WORK/err" || STATUS=$?
    [[ $STATUS -ne 124 ]] || fail "no answer within $RUN_LIMIT s"
}
RUN_AS=()
# A program of another architecture runs under the emulator that CSIDL_TEST_EMULATOR names
# (qemu-user, with its options), a word each.
read -r -a EMULATOR <<<"${CSIDL_TEST_EMULATOR:-}"

# run_as_user UID: later runs are made by that user (and its group), from a copy of $csidl in the
# scratch directory, which that user can reach wherever the build is. As root through setpriv;
# otherwise in a user namespace that maps the caller to that user.
run_as_user() {
    chmod 755 "$WORK"
    install -m 755 "$csidl" "$WORK/csidl"
    csidl=$WORK/csidl
    if [[ $(id -u) -eq 0 ]]; then
        RUN_AS=(setpriv "--reuid=$1" "--regid=$1" --clear-groups)
    else
        RUN_AS=(unshare --user "--map-user=$1" "--map-group=$1")
    fi
    "${RUN_AS[@]}" test -x "$csidl" || fail "user $1 cannot run $csidl"
}

# What every run must show: exit 0, nothing on standard error, the 57 names in table order,
# each path empty or absolute and at most 259 bytes, and no control byte but the newlines.
check_report() {
    [[ $STATUS -eq 0 ]] || fail "exit status $STATUS, standard error: $(head -c 500 "$WORK/err")"
    [[ ! -s $WORK/err ]] || fail "standard error: $(cat "$WORK/err")"
    diff <(table_names) <(sed 's/: .*//' "$WORK/out") >&2 || fail "names differ from the table"
    ! grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$WORK/out" || fail "a control byte in the report"
    ! grep -qP '\xc2[\x80-\x9f]|\xe2\x80[\xa8-\xae]|\xe2\x81[\xa6-\xa9]|\xc0[\x80-\xbf]|\xe0[\x80-\x82][\x80-\xbf]' "$WORK/out" ||
        fail "a C1 control, a line separator, a bidirectional control or an overlong control in the report"
    local name path
    while IFS= read -r line; do
        name=${line%%: *}
        path=${line#*: }
        [[ $line == "$name: $path" ]] || fail "malformed line: $line"
        [[ -z $path || ($path == /* && ${#path} -le 259) ]] || fail "bad path: $line"
    done <"$WORK/out"
}

# A listing of everything under $ROOT, to show that a run changed nothing.
snapshot() {
    find "$ROOT" -printf '%p %y %m %s %T@\n' | sort
}
