#!/usr/bin/env python3
"""Runs a command on a terminal of its own, as a releaser runs release.sh at theirs.

on_a_terminal.py PUSHED COMMAND...: COMMAND gets a new terminal as its controlling terminal and
its standard input, output and error, which are copied to standard output. Once it has ended,
whatever was pushed into the terminal's input and not read (TIOCSTI: what the releaser's shell
would run next) is written to the file PUSHED. Exits with COMMAND's status.
"""
import fcntl
import os
import select
import subprocess
import sys
import termios


def become_its_session():
    os.setsid()
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)


def copy_output(master):
    try:
        data = os.read(master, 65536)
    except OSError:
        return False
    sys.stdout.buffer.write(data)
    sys.stdout.buffer.flush()
    return bool(data)


master, terminal = os.openpty()
command = subprocess.Popen(sys.argv[2:], stdin=terminal, stdout=terminal, stderr=terminal,
                           preexec_fn=become_its_session)
while command.poll() is None:
    if select.select([master], [], [], 0.1)[0]:
        copy_output(master)
while select.select([master], [], [], 0.2)[0] and copy_output(master):
    pass
# The input that waits on the terminal, read as it stands: no line editing, no waiting.
attributes = termios.tcgetattr(terminal)
attributes[3] &= ~(termios.ICANON | termios.ECHO)
attributes[6][termios.VMIN] = 0
attributes[6][termios.VTIME] = 0
termios.tcsetattr(terminal, termios.TCSANOW, attributes)
pushed = b""
while True:
    data = os.read(terminal, 4096)
    if not data:
        break
    pushed += data
with open(sys.argv[1], "wb") as out:
    out.write(pushed)
sys.exit(command.returncode)
