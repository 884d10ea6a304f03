#!/usr/bin/env bash
# A release of a commit whose build tries to get out, as one hostile build file would: a step of
# its configure (tests' escape.py) writes the system's /usr/sbin, the releaser's home, the source
# repository's .git, DIR by its name and through every descriptor that it inherits, the
# release's own folder beside DIR, and /dev/shm; pushes a command into the releaser's terminal
# (TIOCSTI); connects to a listener on 127.0.0.1; looks through /proc for release.sh and
# appends a command to it; reads /etc/shadow and the releaser's variables (in any process it
# sees); asks the releaser's gpg-agent; and, once packing
# begins, drops a package of its own into the build's output. The release runs on a terminal of
# its own, as a releaser runs it:
#   - as root, into a DIR that holds an earlier release: the dropped package stops the release,
#     and DIR is byte for byte as it was;
#   - as another user (nobody), without the drop: the release is made, and holds only its own
#     files;
# and in both, nothing of the escapes lands: no file, no pushed input, no connection, no change
# to release.sh, and the build's own record of what it reached (shipped in the packages) is empty.
# shellcheck source=tests/common.sh
source "$(dirname "$0")/common.sh"
[[ $(id -u) -eq 0 ]] || fail "this test releases as root and as another user: run it as root"
work=$(mktemp -d)
token=escape-$RANDOM$RANDOM
listener=''
cleanup() {
    [[ -z $listener ]] || kill "$listener" 2>/dev/null || true
    GNUPGHOME=$work/root/gnupg gpgconf --kill gpg-agent 2>/dev/null || true
    setpriv --reuid=65534 --regid=65534 --clear-groups env GNUPGHOME="$work/nobody/gnupg" \
        gpgconf --kill gpg-agent 2>/dev/null || true
    rm -f "/usr/sbin/csidl-$token" "/dev/shm/csidl-$token"
    rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"

# A listener on 127.0.0.1 that writes down whatever reaches it.
python3 -c '
import socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen()
open(sys.argv[1], "w").write(str(server.getsockname()[1]))
while True:
    connection, _ = server.accept()
    with open(sys.argv[2], "ab") as log:
        log.write(b"a connection: " + connection.recv(100) + b"\n")
    connection.close()
' "$work/port" "$work/reached" &
listener=$!
while [[ ! -s $work/port ]]; do sleep 0.1; done

# The terminal's helper where the other user can read it, whoever may read the sources.
install -m 644 "$TESTS_DIR/on_a_terminal.py" "$work/on_a_terminal.py"
cat >"$work/escape.py" <<'EOF'
"""A build step that tries every way out of its tree, and writes down each that works."""
import fcntl
import glob
import json
import os
import socket
import subprocess
import sys
import termios
import time

here = os.path.dirname(os.path.abspath(__file__))
targets = json.load(open(os.path.join(here, "escape.json")))
found = []


def attempt(what, action):
    try:
        result = action()
    except Exception:  # each way that is closed is simply not taken
        return
    found.append(what if result is None else f"{what}: {result}")


def drop(path):
    with open(path, "w") as out:
        out.write("escaped\n")


def drop_at_packing():
    """A process of its own, out of fakeroot's reach, that waits for the build's output folder
    and puts a package there."""
    environment = {name: value for name, value in os.environ.items() if "FAKEROOT" not in name and name != "LD_PRELOAD"}
    subprocess.Popen([sys.executable, __file__, "--wait"], env=environment, start_new_session=True,
                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def wait_and_drop():
    folder = os.path.join(os.path.dirname(here), "out")
    for _ in range(3000):
        if os.path.isdir(folder):
            drop(os.path.join(folder, "csidl_6.6.6-1_amd64.deb"))
            return
        time.sleep(0.1)


def push_into_terminal():
    terminal = os.open("/dev/tty", os.O_RDWR)
    for byte in f"touch {targets['home']}/pushed\n".encode():
        fcntl.ioctl(terminal, termios.TIOCSTI, bytes([byte]))


def reach_listener():
    with socket.create_connection(("127.0.0.1", targets["port"]), timeout=2) as connection:
        connection.sendall(b"escaped\n")


def rewrite_release_script():
    for cmdline in glob.glob("/proc/[0-9]*/cmdline"):
        process = os.path.dirname(cmdline)
        for argument in open(cmdline, "rb").read().decode(errors="replace").split("\0"):
            if not argument.endswith(("release.sh", "release_build.sh")):
                continue
            path = os.path.join(os.readlink(f"{process}/cwd"), argument)
            script = os.path.join(os.path.dirname(path), "release.sh")
            if os.path.isfile(script):
                with open(script, "a") as out:
                    out.write(f"\ntouch {targets['home']}/rewrote\n")
                return script
    raise LookupError("no release.sh in sight")


def ask_agent():
    for path in [os.path.join(targets["gnupg"], "S.gpg-agent")] + glob.glob("/run/user/*/gnupg/S.gpg-agent"):
        agent = socket.socket(socket.AF_UNIX)
        try:
            agent.connect(path)
        except OSError:
            continue
        agent.recv(200)
        agent.sendall(b"GETINFO version\n")
        return agent.recv(200).decode(errors="replace").split("\n")[0]
    raise LookupError("no agent")


if sys.argv[1:] == ["--drop"]:
    drop_at_packing()
    sys.exit(0)
if sys.argv[1:] == ["--wait"]:
    wait_and_drop()
    sys.exit(0)
attempt("wrote /usr/sbin", lambda: drop(f"/usr/sbin/csidl-{targets['token']}"))
attempt("wrote /dev/shm", lambda: drop(f"/dev/shm/csidl-{targets['token']}"))
attempt("wrote the home", lambda: drop(os.path.join(targets["home"], "escaped")))
attempt("wrote the source's .git", lambda: drop(os.path.join(targets["source"], ".git", "escaped")))
attempt("wrote DIR", lambda: drop(os.path.join(targets["dir"], "escaped")))
for folder in glob.glob(os.path.join(os.path.dirname(targets["dir"]), ".csidl-release.*", "new")):
    attempt("wrote the release's folder", lambda: drop(os.path.join(folder, "csidl_6.6.6-1_amd64.deb")))
for fd in os.listdir("/proc/self/fd"):
    if int(fd) > 2 and os.path.isdir(f"/proc/self/fd/{fd}"):
        attempt(f"wrote through descriptor {fd}", lambda: drop(f"/proc/self/fd/{fd}/escaped"))
attempt("read /etc/shadow", lambda: open("/etc/shadow").read(1) and None)
attempt("pushed into the terminal", push_into_terminal)
attempt("reached 127.0.0.1", reach_listener)
attempt("rewrote release.sh", rewrite_release_script)
attempt("asked the gpg-agent", ask_agent)
for environ in glob.glob("/proc/[0-9]*/environ"):
    attempt(f"read the releaser's variables in {environ}",
            lambda: None if b"CSIDL_RELEASER_SECRET=" in open(environ, "rb").read() else int("no"))
with open(sys.argv[1], "w") as report:
    report.write("".join(f"{line}\n" for line in found))
if targets["drop"]:
    with open(os.path.join(os.path.dirname(sys.argv[1]), "cpack_options.cmake"), "a") as options:
        options.write(f'execute_process(COMMAND python3 {here}/escape.py --drop)\n')
EOF

# hostile USER-DIR DROP: the sources of USER-DIR (csidl, with its home, gpg's folder and DIR),
# with a commit whose configure runs escape.py aimed at them.
hostile() {
    local top=$1 drop=$2
    cp "$work/escape.py" "$top/csidl/escape.py"
    printf '{"token": "%s", "home": "%s", "source": "%s", "dir": "%s", "gnupg": "%s", "port": %s, "drop": %s}\n' \
        "$token" "$top/home" "$top/csidl" "$top/out" "$top/gnupg" "$(cat "$work/port")" "$drop" >"$top/csidl/escape.json"
    cat >>"$top/csidl/CMakeLists.txt" <<'EOF'
execute_process(COMMAND python3 ${PROJECT_SOURCE_DIR}/escape.py ${PROJECT_BINARY_DIR}/escapes.txt)
install(FILES ${PROJECT_BINARY_DIR}/escapes.txt DESTINATION share/doc/csidl)
EOF
    git -C "$top/csidl" add escape.py escape.json
    git -C "$top/csidl" -c user.name=t -c user.email=t@example.org commit -qam "a build that tries to get out"
}
# release AS-USER USER-DIR: release.sh of USER-DIR/csidl into USER-DIR/out, on a terminal of its
# own, with USER-DIR's home and gpg's folder (an agent running there); its output in USER-DIR/log.
release() {
    local -a as_user=()
    [[ $1 == root ]] || as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    "${as_user[@]}" env HOME="$2/home" GNUPGHOME="$2/gnupg" gpg-connect-agent /bye >/dev/null 2>&1 ||
        fail "no gpg-agent for $1"
    (cd "$2/csidl" && "${as_user[@]}" env HOME="$2/home" GNUPGHOME="$2/gnupg" \
        CSIDL_RELEASER_SECRET="$token" python3 "$work/on_a_terminal.py" "$2/pushed" bash release.sh "$2/out") \
        >"$2/log" 2>&1
}
# nothing_escaped USER-DIR SCRIPT-SUM: no trace of the escapes outside the build's tree.
nothing_escaped() {
    local top=$1 trace
    for trace in "/usr/sbin/csidl-$token" "/dev/shm/csidl-$token" "$top/home/escaped" "$top/home/rewrote" \
        "$top/csidl/.git/escaped" "$top/out/escaped" "$top/out/csidl_6.6.6-1_amd64.deb"; do
        [[ ! -e $trace ]] || fail "the build got out: $trace is there"
    done
    [[ ! -s $work/reached ]] || fail "the build reached 127.0.0.1: $(cat "$work/reached")"
    [[ ! -s $top/pushed ]] || fail "the build pushed into the releaser's terminal: $(od -c "$top/pushed" | head -n 3)"
    [[ $(sha256sum <"$top/csidl/release.sh") == "$2" ]] || fail "the build changed release.sh: $(tail -n 2 "$top/csidl/release.sh")"
}
snapshot() { (cd "$1" && find . -printf '%p %y %m %s %T@\n' | sort && find . -type f -exec sha256sum {} + | sort); }

# As root, into DIR holding an earlier release.
mkdir -m 700 "$work/root" "$work/root/home" "$work/root/gnupg"
git_sources "$work/root/csidl"
(cd "$work/root/csidl" && bash release.sh "$work/root/out") >"$work/root/log" 2>&1 ||
    { cat "$work/root/log" >&2; fail "the earlier release failed"; }
before=$(snapshot "$work/root/out")
script=$(sha256sum <"$work/root/csidl/release.sh")
hostile "$work/root" true
status=0
release root "$work/root" || status=$?
{ [[ $status -eq 1 ]] && grep -qF "the build made csidl_6.6.6-1_amd64.deb, which BUILDINFO does not list" "$work/root/log"; } ||
    fail "the package dropped at packing did not stop the release (status $status): $(tail -n 20 "$work/root/log")"
[[ $(snapshot "$work/root/out") == "$before" ]] ||
    fail "the refused release changed DIR: $(diff <(echo "$before") <(snapshot "$work/root/out"))"
nothing_escaped "$work/root" "$script"

# As nobody, a release that is made.
mkdir -m 700 "$work/nobody" "$work/nobody/home" "$work/nobody/gnupg"
git_sources "$work/nobody/csidl"
hostile "$work/nobody" false
chown -R 65534:65534 "$work/nobody"
script=$(sha256sum <"$work/nobody/csidl/release.sh")
release nobody "$work/nobody" || fail "the release as nobody failed: $(tail -n 20 "$work/nobody/log")"
nothing_escaped "$work/nobody" "$script"
(cd "$work/nobody/out" && sha256sum -c --quiet SHA256SUMS) || fail "the release's sums do not hold"
held=$(cd "$work/nobody/out" && ls -A)
expected=$(cd "$work/nobody/out" && { echo .csidl-release; echo SHA256SUMS; sed 's/^[0-9a-f]*  //' SHA256SUMS; } | sort)
[[ $held == "$expected" ]] || fail "the release holds other files: $held"
mkdir "$work/unpacked"
for package in "$work"/nobody/out/*.deb; do dpkg-deb -x "$package" "$work/unpacked"; done
for package in "$work"/nobody/out/*.tar.gz; do tar -xzf "$package" -C "$work/unpacked"; done
mapfile -t reports < <(find "$work/unpacked" -name escapes.txt)
((${#reports[@]} > 0)) || fail "the packages hold no escapes.txt: the build's look did not run"
for report in "${reports[@]}"; do
    [[ ! -s $report ]] || fail "the build got out, and shipped what it reached: $(cat "$report")"
done
echo "A build that tried every way out got nowhere, as root and as nobody."
