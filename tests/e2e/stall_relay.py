#!/usr/bin/env python3
"""A terminal that stops reading, as a stalled ssh link or a paused tmux
client does: runs a program on a pty of its own and copies its output on to
this terminal, except while the file PAUSE exists. Keys go on through. Every
0.2 s the number of bytes waiting in the program's pty goes to QUEUED, so a
test can tell when the pty is full.

usage: stall_relay.py PAUSE QUEUED PROGRAM [ARG]...
The exit code is the program's."""
import array
import fcntl
import os
import pty
import select
import sys
import termios
import time
import tty


def main():
    pause_file, queued_file, argv = sys.argv[1], sys.argv[2], sys.argv[3:]
    size = fcntl.ioctl(1, termios.TIOCGWINSZ, b"\0" * 8)
    pid, master = pty.fork()
    if pid == 0:
        os.execvp(argv[0], argv)
    fcntl.ioctl(master, termios.TIOCSWINSZ, size)
    saved = termios.tcgetattr(0)
    tty.setraw(0)
    last_report = 0.0
    try:
        while True:
            paused = os.path.exists(pause_file)
            now = time.monotonic()
            if now - last_report >= 0.2:
                waiting = array.array("i", [0])
                fcntl.ioctl(master, termios.FIONREAD, waiting)
                with open(queued_file + ".tmp", "w") as out:
                    out.write("%d\n" % waiting[0])
                os.rename(queued_file + ".tmp", queued_file)
                last_report = now
            readable, _, _ = select.select([0] if paused else [0, master], [], [], 0.05)
            if 0 in readable:
                keys = os.read(0, 1024)
                if keys:
                    os.write(master, keys)
            if master in readable:
                try:
                    data = os.read(master, 65536)
                except OSError:
                    break  # the program has closed its terminal
                if not data:
                    break
                os.write(1, data)
    finally:
        termios.tcsetattr(0, termios.TCSADRAIN, saved)
    _, status = os.waitpid(pid, 0)
    sys.exit(os.waitstatus_to_exitcode(status) & 0xFF)


main()
