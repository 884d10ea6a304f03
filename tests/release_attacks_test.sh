#!/usr/bin/env bash
# release.sh against another user of the machine and against its own failures, as root:
#   - into a directory below a sticky one that everyone can write (as /tmp), while another user
#     (65534) tries, from the moment DIR is made to the end, to drop a package into DIR, to add or link a file into the
#     release's own directory, to move DIR away and put a link to a directory of root's in its
#     place, and to lock DIR: none of it succeeds, and the release holds only its own files,
#     whole; a second release.sh into the same DIR stops at once;
#   - a release whose signing fails, after the build, leaves the earlier release in DIR as it
#     was, and nothing of its own behind, in DIR's parent or in TMPDIR;
#   - a hangup of release.sh's process group, or a TERM to release.sh alone, in the middle of the
#     build leaves no DIR, no directory of its own, and no process behind.
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
[[ $(id -u) -eq 0 ]] || fail "this test plays another user against root's release: run it as root"
work=$(mktemp -d)
attacker=''
trap '[[ -z $attacker ]] || kill "$attacker" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
clone=$work/csidl
git_sources "$clone"
shared=$work/shared out=$work/shared/out
mkdir -m 1777 "$shared"
mkdir -m 755 "$work/roots"
echo "root's data" >"$work/roots/data.db"

# The other user, until told to stop: each attempt that succeeds is written down.
mkdir -m 777 "$work/other"
cat >"$work/other/attacks.sh" <<'EOF'
shared=$1 out=$2 roots=$3 log=$4
attempt() { "$@" 2>/dev/null && echo "succeeded: $*" >>"$log"; }
while [ ! -e "$log.stop" ]; do
    attempt sh -c "echo trojan >'$out/csidl_1.2.0-1_amd64.deb'"
    for private in "$shared"/.csidl-release.*; do
        attempt sh -c "echo trojan >'$private/new/SHA256SUMS'"
        attempt ln -s "$roots/data.db" "$private/new/SHA256SUMS"
        attempt mv -T "$private" "$shared/taken"
    done
    attempt mv -T "$out" "$shared/moved" && ln -s "$roots" "$out"
    attempt flock -n "$out" true
    echo attempt >>"$log.count"
done
EOF
(cd "$clone" && bash release.sh "$out") >"$work/release.log" 2>&1 &
releaser=$!
while [[ ! -d $out ]]; do sleep 0.05; done
setpriv --reuid=65534 --regid=65534 --clear-groups \
    bash "$work/other/attacks.sh" "$shared" "$out" "$work/roots" "$work/other/log" >/dev/null 2>&1 &
attacker=$!
status=0
(cd "$clone" && bash release.sh "$out") >"$work/second.log" 2>&1 || status=$?
{ [[ $status -eq 1 ]] && grep -qF "another release.sh is writing into $out" "$work/second.log"; } ||
    fail "a second release.sh into $out did not stop at once (status $status): $(cat "$work/second.log")"
wait "$releaser" || { cat "$work/release.log" >&2; fail "the release failed while another user attacked it"; }
touch "$work/other/log.stop"
wait "$attacker"
attacker=''
[[ $(wc -l <"$work/other/log.count") -gt 10 ]] || fail "the other user tried only $(wc -l <"$work/other/log.count") times"
[[ ! -e $work/other/log ]] || fail "the other user got through: $(cat "$work/other/log")"
[[ -d $out && ! -L $out && $(stat -c %U:%a "$out") == root:700 ]] || fail "$out is not root's own: $(ls -ld "$out")"
(cd "$out" && sha256sum -c --quiet SHA256SUMS) || fail "the release's sums do not hold"
held=$(cd "$out" && find . -mindepth 1 -printf '%f\n' | sort)
expected=$(cd "$out" && { echo .csidl-release; echo SHA256SUMS; sed 's/^[0-9a-f]*  //' SHA256SUMS; } | sort)
[[ $held == "$expected" ]] || fail "the release holds other files: $held"
! grep -rqa trojan "$out" || fail "the release holds the other user's file"
[[ $(cat "$work/roots/data.db") == "root's data" && ! -e $shared/moved && ! -e $shared/taken ]] ||
    fail "the other user moved or changed something of root's"

# A failure after the build: the earlier release stays as it was, and nothing else is left.
snapshot() { find "$shared" \( -type d -printf '%p %y %m\n' \) -o -printf '%p %y %s %T@ %m\n' | sort; }
before=$(snapshot)
mkdir -m 700 "$work/gnupg" "$work/tmp"
status=0
(cd "$clone" && GNUPGHOME=$work/gnupg TMPDIR=$work/tmp bash release.sh --gpg-key nobody@example.org "$out") \
    >"$work/failed.log" 2>&1 || status=$?
{ [[ $status -eq 1 ]] && grep -qF "signing SHA256SUMS failed (gpg)" "$work/failed.log"; } ||
    fail "a release with a key that gpg lacks did not fail at signing (status $status): $(cat "$work/failed.log")"
[[ $(snapshot) == "$before" ]] || fail "a failed release changed $shared: $(diff <(echo "$before") <(snapshot))"
[[ -z $(ls -A "$work/tmp") ]] || fail "a failed release left files in TMPDIR: $(ls -A "$work/tmp")"

# A signal in the middle of the build: the hangup of a terminal (its process group), or a TERM to
# release.sh alone.
for signal in HUP TERM; do
    # shellcheck disable=SC2016 # the arguments of the shell that it runs
    setsid bash -c 'cd "$1" && exec bash release.sh "$2"' bash "$clone" "$shared/$signal" >"$work/$signal.log" 2>&1 &
    releaser=$!
    until compgen -G "$shared/.csidl-release.*/work/csidl/build/*/CMakeCache.txt" >/dev/null; do sleep 0.1; done
    if [[ $signal == HUP ]]; then kill -HUP -- "-$releaser"; else kill -TERM "$releaser"; fi
    status=0
    wait "$releaser" || status=$?
    [[ $status -ne 0 ]] || fail "release.sh went on after SIG$signal"
    { [[ ! -e $shared/$signal ]] && ! compgen -G "$shared/.csidl-release.*" >/dev/null; } ||
        fail "SIG$signal left $(ls -A "$shared")"
    sleep 1
    echo "$shared/.csidl-release" >"$work/pattern"  # not in grep's own command line
    left=$(grep -laFf "$work/pattern" /proc/[0-9]*/cmdline 2>/dev/null || true)
    [[ -z $left ]] || fail "SIG$signal left processes: $(for file in $left; do tr '\0' ' ' <"$file"; echo; done)"
done
echo "Another user got nowhere in $(wc -l <"$work/other/log.count") tries; a failure and two signals left $out as it was."
