"""What the web page's tests share: day-file lines as the logger writes
them, and stormstat --serve started on the loopback address with a free
port and stopped again."""
import os
import re
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import golden  # noqa: E402


def header_line():
    return golden.day_header_line()


def day_line(epoch, strength):
    """The event line of local time `epoch` (seconds, with fractions)."""
    local = time.localtime(epoch)
    millis = int(round((epoch - int(epoch)) * 1000)) % 1000
    t = ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + millis
    micro = (t * 10 + 18) // 36
    hours = "%d.%06d" % (micro // 1000000, micro % 1000000)
    return "%04d/%02d/%02d @ %02d:%02d:%02d:%03d  %10s  =  %d\r\n" % (
        local.tm_year, local.tm_mon, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, millis, hours,
        strength)


def today_file(folder):
    """Today's day file in `folder` and the time now. Close to midnight it
    waits for the new day, so that a test's strikes stay on one day."""
    now = time.time()
    local = time.localtime(now)
    if local.tm_hour == 23 and local.tm_min == 59 and local.tm_sec > 30:
        time.sleep(61 - local.tm_sec)
        now = time.time()
    return os.path.join(folder, time.strftime("%Y%m%d.GEW", time.localtime(now))), now


class Server:
    def __init__(self, program, folder, port=0, extra=()):
        self.process = subprocess.Popen([program, "--serve", f"127.0.0.1:{port}", folder, *extra],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        found = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not found:
            self.process.kill()
            raise RuntimeError(f"stormstat --serve did not start: {line!r} {self.process.stderr.read()!r}")
        self.port = int(found.group(1))

    def alive(self):
        return self.process.poll() is None

    def stop(self):
        """SIGTERM; the exit code (0 for a clean end)."""
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()
        self.process.stderr.close()
        return self.process.returncode
