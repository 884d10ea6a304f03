#!/usr/bin/env python3
"""A standard output that the parent left non-blocking, a pipe that is nearly full: csidl waits
until the pipe can take more and writes the whole report, exit 0, nothing on standard error. It
waits without spinning: the second that the pipe stays full costs it less than half a second of
processor time.
Usage: full_pipe_test.py CSIDL CASE_DIR (a case of tests/report/cases without files); a program
of another architecture runs under CSIDL_TEST_EMULATOR, as in lib.sh.
"""
import fcntl
import os
import subprocess
import sys
import tempfile
import time

F_SETPIPE_SZ, F_GETPIPE_SZ = 1031, 1032
csidl, case_dir = sys.argv[1], sys.argv[2]
emulator = os.environ.get("CSIDL_TEST_EMULATOR", "").split()
with tempfile.TemporaryDirectory() as root:
    environment = dict(line.replace("@ROOT@", root).split("=", 1)
                       for line in open(f"{case_dir}/env").read().splitlines())
    expected = open(f"{case_dir}/expected", "rb").read().replace(b"@ROOT@", root.encode())

    reader, writer = os.pipe()
    fcntl.fcntl(writer, F_SETPIPE_SZ, 4096)
    size = fcntl.fcntl(writer, F_GETPIPE_SZ)
    filler = b"#" * (size - 100)
    os.write(writer, filler)
    fcntl.fcntl(writer, fcntl.F_SETFL, fcntl.fcntl(writer, fcntl.F_GETFL) | os.O_NONBLOCK)
    run = subprocess.Popen(emulator + [csidl], stdin=subprocess.DEVNULL, stdout=writer,
                           stderr=subprocess.PIPE, env=environment)
    os.close(writer)
    time.sleep(1)  # the pipe stays full a while: a write that does not wait fails meanwhile
    got = b""
    while chunk := os.read(reader, 65536):
        got += chunk
    errors = run.stderr.read()
    _, status, usage = os.wait4(run.pid, 0)
    status = os.waitstatus_to_exitcode(status)
    run.returncode = status
    processor_time = usage.ru_utime + usage.ru_stime

failures = []
if status != 0:
    failures.append(f"exit status {status}")
if errors:
    failures.append(f"standard error: {errors!r}")
if got != filler + expected:
    failures.append(f"the pipe holds {len(got) - len(filler)} bytes after the filler, not the "
                    f"report's {len(expected)}: {got[len(filler):len(filler) + 200]!r}")
if processor_time >= 0.5:
    failures.append(f"{processor_time:.2f} s of processor time for a wait of 1 s: it spins")
lines = expected.splitlines(keepends=True)
for number, (want, have) in enumerate(zip(lines, got[len(filler):].splitlines(keepends=True))):
    if want != have:
        failures.append(f"line {number + 1} differs: {have!r}, not {want!r}")
        break
for failure in failures:
    print(f"FAIL: a nearly full non-blocking pipe of {size} bytes: {failure}", file=sys.stderr)
sys.exit(1 if failures else 0)
