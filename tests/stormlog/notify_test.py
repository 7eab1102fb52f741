#!/usr/bin/env python3
"""stormlog --service against the notify protocol as systemd speaks it: a
datagram socket of the test's own in NOTIFY_SOCKET and a watchdog of 200 ms
in WATCHDOG_USEC. READY=1 comes once the port is claimed (after the start
line), WATCHDOG=1 at half the interval while idle and through a storm, a
STATUS= per event, no keep-alive while a port access hangs (the bench's
freeze), STOPPING=1 and exit code 0 after SIGTERM.

usage: notify_test.py PATH_TO_stormlog
"""
import os
import select
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

INTERVAL = 0.2  # WATCHDOG_USEC
failures = []


def fail(what):
    print("FAIL:", what)
    failures.append(what)


class Listener(threading.Thread):
    """Every datagram with the moment it came."""

    def __init__(self, path):
        super().__init__(daemon=True)
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
        self.sock.bind(path)
        self.messages = []
        self.lock = threading.Lock()
        self.stop = False

    def run(self):
        while not self.stop:
            ready, _, _ = select.select([self.sock], [], [], 0.05)
            if ready:
                data = self.sock.recv(4096).decode()
                with self.lock:
                    self.messages.append((time.monotonic(), data))

    def since(self, start, end=None):
        with self.lock:
            return [(t, m) for t, m in self.messages if t >= start and (end is None or t < end)]


def keepalives(messages):
    return [t for t, m in messages if "WATCHDOG=1" in m.split("\n")]


def largest_gap(times, start, end):
    points = [start] + times + [end]
    return max(b - a for a, b in zip(points, points[1:]))


def check_rate(name, listener, start, end):
    times = keepalives(listener.since(start, end))
    expected = (end - start) / (INTERVAL / 2)
    # Loose bounds: a loaded machine may hold the process back a while.
    if not 0.3 * expected <= len(times) <= 1.5 * expected:
        fail(f"{name}: {len(times)} keep-alives in {end - start:.2f} s, expected about {expected:.0f}")
    gap = largest_gap(times, start, end)
    if gap > INTERVAL * 5:
        fail(f"{name}: {gap:.2f} s without a keep-alive")


def wait_for(predicate, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if predicate():
            return True
        time.sleep(0.02)
    return False


def main():
    program = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="lpt-notify.") as work:
        folder = os.path.join(work, "Zorodavi")
        os.mkdir(folder)
        fifo = os.path.join(work, "bench.fifo")
        os.mkfifo(fifo)
        listener = Listener(os.path.join(work, "notify.sock"))
        listener.start()
        env = dict(os.environ)
        env.update(NOTIFY_SOCKET=os.path.join(work, "notify.sock"), WATCHDOG_USEC=str(int(INTERVAL * 1e6)),
                   LPT_BENCH=f"ports=378,clock=2026-12-25T19:03:40,control={fifo}")
        env.pop("WATCHDOG_PID", None)
        # Taken before the start: on a loaded machine the logger may be ready
        # before Popen returns.
        started = time.monotonic()
        process = subprocess.Popen([program, "--service", "--port", "1", "--folder", folder], env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            run(process, listener, fifo, started)
        finally:
            if process.poll() is None:
                process.kill()
            process.wait()
            listener.stop = True
    if failures:
        print(f"{len(failures)} failure(s)")
        return 1
    print("stormlog --service notify protocol: all checks passed")
    return 0


def run(process, listener, fifo, started):
    start_line = process.stdout.readline()
    if not start_line.startswith("stormlog: logging LPT1 (378h, bench) into ") or "watchdog 0.2 s" not in start_line:
        fail(f"start line: {start_line!r}")
    if not wait_for(lambda: listener.since(started), 5):
        fail("no notification at all")
        return
    first = listener.since(started)[0][1]
    if not first.startswith("READY=1\n") or "STATUS=0 events in 20261225.GEW, 0 since start" not in first:
        fail(f"first notification: {first!r}")
    writer = open(fifo, "w", buffering=1)  # the bench keeps the FIFO open for reading

    idle_start = time.monotonic()
    time.sleep(1.5)
    check_rate("idle", listener, idle_start, time.monotonic())

    storm_start = time.monotonic()
    strikes = 0
    # Strikes long enough to be seen by a logger that a loaded machine
    # keeps waiting a few ms (the bench makes each at its own moment): this
    # is about what the manager hears, not about catching short pulses.
    while time.monotonic() - storm_start < 1.5:
        writer.write(f"strike {strikes % 100 + 1} 10\n")
        strikes += 1
        time.sleep(0.04)
    time.sleep(0.1)
    storm_end = time.monotonic()
    check_rate("storm", listener, storm_start, storm_end)
    statuses = [m for _, m in listener.since(storm_start) if m.startswith("STATUS=")]
    if len(statuses) < strikes // 2:
        fail(f"{len(statuses)} STATUS= for {strikes} strikes")
    elif not statuses[-1].endswith(" since start") or "events in 20261225.GEW" not in statuses[-1]:
        fail(f"last status: {statuses[-1]!r}")

    # A port access that hangs for 1.5 s: no keep-alive meanwhile, then
    # they come again.
    freeze_sent = time.monotonic()
    writer.write("freeze 1500\n")
    time.sleep(2.3)
    times = keepalives(listener.since(freeze_sent))
    gap = largest_gap(times, freeze_sent, time.monotonic())
    if gap < 1.3:
        fail(f"the keep-alives went on through a hung port access (largest gap {gap:.2f} s)")
    if not times or time.monotonic() - times[-1] > INTERVAL * 5:
        fail("no keep-alives after the port access came back")

    writer.close()
    process.send_signal(signal.SIGTERM)
    try:
        code = process.wait(10)
    except subprocess.TimeoutExpired:
        fail("still running 10 s after SIGTERM")
        return
    if code != 0:
        fail(f"exit code {code} after SIGTERM")
    if not wait_for(lambda: any("STOPPING=1" in m for _, m in listener.since(freeze_sent)), 2):
        fail("no STOPPING=1")
    out = process.stdout.read().splitlines()
    events = [line for line in out if " strength " in line]
    if len(events) < strikes * 3 // 4:
        fail(f"{len(events)} events reported for {strikes} strikes")
    if not out or out[-1] != f"stormlog: ended by signal TERM, {len(events)} events logged":
        fail(f"last line: {out[-1:]!r}")
    err = process.stderr.read()
    if err:
        fail(f"standard error: {err!r}")


if __name__ == "__main__":
    sys.exit(main())
