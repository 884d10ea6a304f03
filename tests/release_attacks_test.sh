#!/usr/bin/env bash
# release.sh against another user of the machine and against its own failures, as root:
#   - into a directory below a sticky one that everyone can write (as /tmp), while another user
#     (65534) tries, from the moment DIR is made to the end, to drop a package into DIR, to add or link a file into the
#     release's own directory, to move DIR away and put a link to a directory of root's in its
#     place, and to lock DIR: none of it succeeds, and the release holds only its own files,
#     whole; a second release.sh into the same DIR stops at once;
#   - a release whose signing fails (saying gpg's reason), after the build, leaves the earlier release in DIR as it
#     was, and nothing of its own behind, in DIR's parent or in TMPDIR;
#   - a hangup of release.sh's process group, or a TERM to release.sh alone, in the middle of the
#     build leaves no DIR, no directory of its own, and no process behind;
#   - SIGKILL at seven moments of a release into a DIR that holds an earlier one leaves DIR
#     holding one of the two, whole, and no process of the build behind;
#   - DIR's missing parents below a directory that everyone can write, while another user makes
#     one of them first, or swaps one for a link to its own folder once release.sh has made it:
#     release.sh stops, or makes them all itself, and nothing lands in the other user's folder.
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
{ [[ $status -eq 1 ]] && grep -qF "signing SHA256SUMS failed (gpg)" "$work/failed.log" && grep -qF "No secret key" "$work/failed.log"; } ||
    fail "a release with a key that gpg lacks did not fail at signing (status $status): $(cat "$work/failed.log")"
[[ $(snapshot) == "$before" ]] || fail "a failed release changed $shared: $(diff <(echo "$before") <(snapshot))"
[[ -z $(ls -A "$work/tmp") ]] || fail "a failed release left files in TMPDIR: $(ls -A "$work/tmp")"

# A signal in the middle of the build: the hangup of a terminal (its process group), or a TERM to
# release.sh alone. What the run left is told by what was not there before it.
builds() { find /var/tmp -maxdepth 1 -name 'csidl-build.*' | sort; }
leftovers() { comm -13 <(echo "$1") <(builds); }
running() {  # the processes of a build, in its sandbox or out of it
    local file
    while read -r file; do
        tr '\0' ' ' 2>/dev/null <"$file" && echo
    done < <(grep -laE '/release_build[.]sh' /proc/[0-9]*/cmdline 2>/dev/null)  # not grep's own
    return 0
}
for signal in HUP TERM; do
    earlier=$(builds)
    # shellcheck disable=SC2016 # the arguments of the shell that it runs
    setsid bash -c 'cd "$1" && exec bash release.sh "$2"' bash "$clone" "$shared/$signal" >"$work/$signal.log" 2>&1 &
    releaser=$!
    until build=$(leftovers "$earlier") && [[ -n $build ]] && compgen -G "$build/work/csidl/build/*/CMakeCache.txt" >/dev/null; do
        kill -0 "$releaser" 2>/dev/null || fail "release.sh ended before its build began: $(cat "$work/$signal.log")"
        sleep 0.1
    done
    if [[ $signal == HUP ]]; then kill -HUP -- "-$releaser"; else kill -TERM "$releaser"; fi
    status=0
    wait "$releaser" || status=$?
    [[ $status -ne 0 ]] || fail "release.sh went on after SIG$signal"
    { [[ ! -e $shared/$signal && -z $(leftovers "$earlier") ]] && ! compgen -G "$shared/.csidl-release.*" >/dev/null; } ||
        fail "SIG$signal left $(ls -A "$shared") $(leftovers "$earlier")"
    sleep 1
    left=$(running)
    [[ -z $left ]] || fail "SIG$signal left processes: $left"
done

# SIGKILL at any moment: DIR holds the earlier release or the new one, whole, and the build dies
# with release.sh. What release.sh could not remove is removed here.
git -C "$clone" -c user.name=t -c user.email=t@example.org commit -q --allow-empty -m "a newer release"
old_sums=$(cat "$out/SHA256SUMS")
start=$SECONDS
(cd "$clone" && bash release.sh "$shared/timed") >/dev/null 2>&1 || fail "the timed release failed"
took=$((SECONDS - start))
rm -rf "$shared/timed"
kills=()
for tenth in 1 3 5 7 9 10 11; do
    earlier=$(builds)
    (cd "$clone" && exec bash release.sh "$out") >"$work/killed.log" 2>&1 &
    releaser=$!
    sleep "$(awk -v took="$took" -v tenth="$tenth" 'BEGIN { printf "%.2f", took * tenth / 10 }')"
    kill -KILL "$releaser" 2>/dev/null || true
    wait "$releaser" 2>/dev/null || true
    sleep 1
    left=$(running)
    [[ -z $left ]] || fail "SIGKILL left the build running: $left"
    (cd "$out" && sha256sum -c --quiet SHA256SUMS) || fail "SIGKILL at $tenth tenths left $out broken: $(ls -A "$out")"
    held=$(cd "$out" && ls -A)
    expected=$(cd "$out" && { echo .csidl-release; echo SHA256SUMS; sed 's/^[0-9a-f]*  //' SHA256SUMS; } | sort)
    [[ $held == "$expected" ]] || fail "SIGKILL at $tenth tenths left $out holding $held"
    if [[ $(cat "$out/SHA256SUMS") == "$old_sums" ]]; then kills+=(old); else kills+=(new); fi
    while read -r dir; do rm -rf --one-file-system -- "$dir"; done < <(leftovers "$earlier")
    for dir in "$shared"/.csidl-release.*; do [[ ! -e $dir ]] || rm -rf --one-file-system -- "$dir"; done
done
echo "SIGKILL at 1 to 11 tenths of a release's $took s: $out held the release ${kills[*]}"

# DIR's missing parents, in a directory that everyone can write, while another user tries to put
# one of its own in their place: each is made new by release.sh or the release stops, and no
# release lands where the other user can reach it.
cat >"$work/other/parents.sh" <<'EOF'
shared=$1 mine=$2 log=$3
while [ ! -e "$log.stop" ]; do
    mkdir -m 777 "$shared/R" 2>/dev/null
    if [ -d "$shared/R/a" ] && [ ! -L "$shared/R/a" ] && mv -T "$shared/R/a" "$shared/R/a.gone" 2>/dev/null; then
        ln -s "$mine" "$shared/R/a" && echo "succeeded: $shared/R/a leads to $mine" >>"$log"
    fi
    sleep 0.01
done
EOF
as_other() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
for first in other releaser; do
    rm -rf "$shared/R" "$work/other/mine" "$work/other/parents.log" "$work/other/parents.log.stop"
    as_other mkdir -m 755 "$work/other/mine"
    if [[ $first == other ]]; then
        as_other bash "$work/other/parents.sh" "$shared" "$work/other/mine" "$work/other/parents.log" &
        attacker=$!
        while [[ ! -d $shared/R ]]; do sleep 0.05; done
    fi
    status=0
    (cd "$clone" && bash release.sh "$shared/R/a/rel") >"$work/parents.log" 2>&1 &
    releaser=$!
    if [[ $first == releaser ]]; then
        while [[ ! -d $shared/R ]]; do sleep 0.01; done
        as_other bash "$work/other/parents.sh" "$shared" "$work/other/mine" "$work/other/parents.log" &
        attacker=$!
    fi
    wait "$releaser" || status=$?
    touch "$work/other/parents.log.stop"
    wait "$attacker"
    attacker=''
    [[ -z $(ls -A "$work/other/mine") ]] || fail "a release landed in the other user's folder: $(ls -A "$work/other/mine")"
    if [[ $first == other ]]; then
        { [[ $status -eq 1 ]] && grep -qF "$shared/R belongs to another user (65534)" "$work/parents.log"; } ||
            fail "DIR's parent made by another user was taken (status $status): $(cat "$work/parents.log")"
    else
        [[ $status -eq 0 ]] || fail "the release failed: $(cat "$work/parents.log")"
        for dir in "$shared/R" "$shared/R/a" "$shared/R/a/rel"; do
            [[ -d $dir && ! -L $dir && $(stat -c %U "$dir") == root ]] || fail "$dir is not root's own: $(ls -ld "$dir")"
        done
        (cd "$shared/R/a/rel" && sha256sum -c --quiet SHA256SUMS) || fail "the release's sums do not hold"
    fi
done
rm -rf "$shared/R"
echo "Another user got nowhere in $(wc -l <"$work/other/log.count") tries; a failure, two signals and seven kills left $out whole; DIR's parents were release.sh's own or refused."
