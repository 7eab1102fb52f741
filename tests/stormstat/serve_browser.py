#!/usr/bin/env python3
"""The live page in a real browser: headless chromium driven through its
DevTools protocol (over a pipe, so no port of its own). The page loads, a
strike appended to today's file shows up in its counters and last strike
without a reload, the page survives the server restarting, the page's
policy blocks nothing of its own, and it is shot at 360 and 1280 px wide.
Then the days page with a gap and a run log: every day to today, the days
without a file said as the terminal's table says them, readable at 360 px.
Last the page that loses its server while strikes go on, looked at after
25 s and 60 s.

usage: serve_browser.py STORMSTAT CHROMIUM [SCREENSHOT_DIR]"""
import base64
import fcntl
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngcheck import read_png  # noqa: E402
from serve_lib import Server, day_line, header_line, today_file  # noqa: E402

TIMEOUT = 20.0


class Browser:
    """Chromium with --remote-debugging-pipe: commands as JSON on fd 3,
    answers and events from fd 4, each ended by a NUL."""

    def __init__(self, chromium, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--hide-scrollbars",
                 "--remote-debugging-pipe", f"--user-data-dir={profile}", "about:blank"]
        if os.geteuid() == 0:
            flags.insert(0, "--no-sandbox")  # the sandbox refuses to run as root

        def fds():
            # Through fds above 4 first: a pipe end that is 3 or 4 already
            # would be overwritten by the other, or stay close-on-exec.
            high = [fcntl.fcntl(fd, fcntl.F_DUPFD, 10) for fd in (to_browser_r, from_browser_w)]
            os.dup2(high[0], 3)
            os.dup2(high[1], 4)

        self.process = subprocess.Popen([chromium] + flags, preexec_fn=fds, close_fds=False,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.session = None

    def close(self):
        self.process.kill()
        self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            if time.monotonic() > deadline:
                raise TimeoutError("no answer from chromium")
            chunk = os.read(self.from_browser, 65536)
            if not chunk:
                raise RuntimeError("chromium closed its pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=True):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + TIMEOUT
        while True:
            answer = self._read_message(deadline)
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise RuntimeError(f"{method}: {answer['error']}")
                return answer.get("result", {})
            self.events.append(answer)

    def wait_event(self, method):
        deadline = time.monotonic() + TIMEOUT
        while True:
            for i, event in enumerate(self.events):
                if event.get("method") == method:
                    return self.events.pop(i)
            self.events.append(self._read_message(deadline))

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        return result["result"].get("value")

    def open_page(self):
        target = self.call("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]
        for domain in ("Page.enable", "Runtime.enable", "Log.enable"):
            self.call(domain)


FAILURES = []


def fail(text):
    print("FAIL:", text)
    FAILURES.append(text)


def wait_for(browser, expression, expected, seconds):
    """Seconds it took for `expression` to give `expected`, or None."""
    start = time.monotonic()
    value = None
    while time.monotonic() - start < seconds:
        value = browser.evaluate(expression)
        if value == expected:
            return time.monotonic() - start
        time.sleep(0.05)
    print(f"  {expression} is {value!r}, not {expected!r}")
    return None


def text_of(element_id):
    return f"document.getElementById('{element_id}').textContent"


def not_blank(path, width):
    w, h, channels, rows = read_png(path)
    if w != width:
        fail(f"{path}: {w} px wide, expected {width}")
    colours = set()
    for row in rows[::max(1, h // 60)]:
        for x in range(0, w * channels, channels * max(1, w // 60)):
            colours.add(bytes(row[x:x + 3]))
    if len(colours) < 6:
        fail(f"{path}: only {len(colours)} colours: blank")


def screenshot(browser, width, path):
    browser.call("Emulation.setDeviceMetricsOverride",
                 {"width": width, "height": 900, "deviceScaleFactor": 1, "mobile": width < 600})
    time.sleep(0.5)
    shot = browser.call("Page.captureScreenshot", {"format": "png"})
    import base64
    with open(path, "wb") as out:
        out.write(base64.b64decode(shot["data"]))
    not_blank(path, width)


def local_day(days_ago, hour=0, minute=0):
    """Seconds since 1970 of a local time `days_ago` days before today."""
    today = time.localtime()
    return time.mktime((today.tm_year, today.tm_mon, today.tm_mday - days_ago, hour, minute, 0, 0, 0, -1))


def check_days(browser, url, folder, out_dir):
    # A file three days ago (a strike at noon, in a run from 10:00 to the
    # next day's 09:30), yesterday outside every run, today in a run still
    # going: 3 days recorded, the first two partly, the second quiet.
    with open(time.strftime(os.path.join(folder, "%Y%m%d.GEW"), time.localtime(local_day(3))), "w",
              newline="") as out:
        out.write(header_line())
        out.write(day_line(local_day(3, 12), 44))
    utc = "%Y-%m-%dT%H:%M:%S+00:00"
    running = max(time.time() - 300, local_day(0))
    with open(os.path.join(folder, "stormlog.runs"), "w") as runs:
        runs.write(time.strftime(utc, time.gmtime(local_day(3, 10))) + " start LPT1 378h ppdev\n")
        runs.write(time.strftime(utc, time.gmtime(local_day(2, 9, 30))) + " end LPT1 378h F10\n")
        runs.write(time.strftime(utc, time.gmtime(local_day(0))) + " start LPT1 378h ppdev\n")
        runs.write(time.strftime(utc, time.gmtime(running)) + " running LPT1 378h\n")
    browser.call("Page.navigate", {"url": url + "days"})
    browser.wait_event("Page.loadEventFired")
    rows = browser.evaluate("Array.from(document.querySelectorAll('tbody tr'))"
                            ".map(r => r.innerText.replace(/\\s+/g, ' ').trim())") or []
    date = lambda days_ago: time.strftime("%Y-%m-%d", time.localtime(local_day(days_ago, 12)))
    expected = [date(0) + " 5", date(1) + " not recorded", date(2) + " partly recorded, hours 00-10",
                date(3) + " partly recorded 1"]
    if len(rows) != len(expected) or any(not row.startswith(want) for row, want in zip(rows, expected)):
        fail(f"days page rows {rows!r}, expected them to start {expected!r}")
    count = "3 days recorded (2 partly), 1 quiet, 1 not recorded"
    if count not in (browser.evaluate("document.querySelector('main').innerText") or ""):
        fail(f"days page without the count {count!r}")
    for width in (360, 1280):
        path = os.path.join(out_dir, f"stormstat-days-{width}.png")
        screenshot(browser, width, path)
        print("screenshot", path)
        # Wide rows scroll in their box; the page itself stays as wide as the phone.
        page_width = browser.evaluate("document.documentElement.scrollWidth")
        if page_width != width:
            fail(f"the days page is {page_width} px wide at {width} px")
        # What a day without a file was, and a day's marks, are read without scrolling.
        cut = browser.evaluate("Array.from(document.querySelectorAll('.nofile .say'))"
                               ".filter(e => e.getBoundingClientRect().right > innerWidth).length")
        if cut != 0:
            fail(f"{cut} rows of days without a file run off the screen at {width} px")
        cells = browser.evaluate("Array.from(document.querySelectorAll('svg.hours24'))"
                                 ".filter(e => e.getBoundingClientRect().right > innerWidth).length")
        if cells != 0:
            fail(f"{cells} rows' hours run off the screen at {width} px")
    # On a phone the tables keep to the columns that fit: nothing to scroll sideways.
    browser.call("Emulation.setDeviceMetricsOverride",
                 {"width": 360, "height": 900, "deviceScaleFactor": 1, "mobile": True})
    for page in ("days", "storms", "months"):
        browser.call("Page.navigate", {"url": url + page})
        browser.wait_event("Page.loadEventFired")
        wider = browser.evaluate("Array.from(document.querySelectorAll('.scroll'))"
                                 ".filter(e => e.scrollWidth > e.clientWidth + 1).length")
        if wider != 0:
            fail(f"/{page} at 360 px has {wider} tables to scroll sideways")
    # A day's page: on a phone its table of hours is the chart, at 1280 px
    # the picture too; neither wider than the screen.
    browser.call("Page.navigate", {"url": url + "day/" + date(3)})
    browser.wait_event("Page.loadEventFired")
    for width, shown in ((360, "none"), (1280, "block")):
        browser.call("Emulation.setDeviceMetricsOverride",
                     {"width": width, "height": 900, "deviceScaleFactor": 1, "mobile": width < 600})
        time.sleep(0.3)
        display = browser.evaluate("getComputedStyle(document.querySelector('figure')).display")
        if display != shown:
            fail(f"the day's chart picture is {display!r} at {width} px")
        if browser.evaluate("document.documentElement.scrollWidth") != width:
            fail(f"the day page is wider than {width} px")
        marked = browser.evaluate("document.querySelectorAll('tr.nofile').length")
        if marked != 10:
            fail(f"{marked} hours of the day said not recorded, expected 10 (00-09)")


def check_lost_contact(browser, stormstat, work, out_dir):
    """The page that loses its server: the windows go on by its own clock
    for a short while, then it greys the last state with the time of its
    last contact at the top, in the state box and in the tab title, and
    never counts down to an all-clear by itself, while the logger goes on."""
    folder = os.path.join(work, "lost")
    os.mkdir(folder)
    name, now = today_file(folder)
    with open(name, "w", newline="") as out:
        out.write(header_line())
        out.write(day_line(now - 50, 30))
    server = Server(stormstat, folder, extra=("--clear-after", "20s"))
    try:
        browser.call("Page.navigate", {"url": f"http://127.0.0.1:{server.port}/"})
        browser.wait_event("Page.loadEventFired")
        if wait_for(browser, text_of("countdown"), "no strike for 20 seconds", 10) is None:
            fail("the all-clear text is not the server's setting of 20 s")
        settings = browser.evaluate(text_of("settings")) or ""
        if "all clear after 20 seconds" not in settings or "UTC" not in settings:
            fail(f"the settings line says {settings!r}")
        with open(name, "a", newline="") as out:
            out.write(day_line(time.time(), 90))
        if wait_for(browser, text_of("state"), "STORM", 5) is None:
            fail("no STORM after a strike")
        if wait_for(browser, text_of("last_minute"), "2", 5) is None:
            fail("the last minute does not count both strikes")
        if wait_for(browser, "document.title.startsWith('STORM')", True, 3) is None:
            fail(f"the tab title is {browser.evaluate('document.title')!r} in a storm")
        if browser.evaluate("document.getElementById('icon').getAttribute('href')") != "/favicon-storm.svg":
            fail("the favicon does not show the storm")
        stopped = time.monotonic()
        last_snapshot = browser.evaluate(text_of("last_strike"))
        server.stop()
        server = None
        # The strike 50 s old leaves the last minute by the page's own clock.
        if wait_for(browser, text_of("last_minute"), "1", 11) is None:
            fail("the last minute did not count down by the page's clock")
        ages = []
        for look_at in (25, 60):
            while time.monotonic() - stopped < look_at:
                with open(name, "a", newline="") as out:
                    out.write(day_line(time.time(), 40))
                time.sleep(min(5, max(0.1, look_at - (time.monotonic() - stopped))))
            print(f"{look_at} s after the server stopped:")
            banner = browser.evaluate("document.getElementById('banner').className") or ""
            state = browser.evaluate(text_of("state"))
            print(f"  banner {banner!r}, state {state!r}, title {browser.evaluate('document.title')!r}")
            if "stale" not in banner or state != "STORM":
                fail(f"after {look_at} s without the server the banner is {banner!r} saying {state!r}")
            for what, expression in (("state box", text_of("stale")), ("top", text_of("link")),
                                     ("tab title", "document.title")):
                said = browser.evaluate(expression) or ""
                if not said.startswith("no contact since ") or ":" not in said[17:]:
                    fail(f"after {look_at} s the {what} says {said!r}")
            if browser.evaluate("document.getElementById('stale').hidden") is not False:
                fail("the state box hides its no contact line")
            if browser.evaluate(text_of("last_strike")) != last_snapshot:
                fail("the last strike changed without a server")
            ages.append(browser.evaluate(text_of("ago")) or "")
        # The age of the last strike known goes on by the page's clock.
        seconds = [sum(int(part) * 60 ** i for i, part in enumerate(reversed(age.split()[0].split(":"))))
                   if age.endswith(" ago") else -1 for age in ages]
        if min(seconds) < 0 or not 30 <= seconds[1] - seconds[0] <= 40:
            fail(f"the last strike's age said {ages[0]!r} at 25 s and {ages[1]!r} at 60 s")
        for width in (360, 1280):
            path = os.path.join(out_dir, f"stormstat-lost-{width}.png")
            screenshot(browser, width, path)
            print("screenshot", path)
    finally:
        if server:
            server.stop()


def check_repeated_hour(browser, url, out_dir):
    """The live page in the autumn's repeated hour: its clock times carry no
    offset, so one of the second pass is marked "*" as the reports mark it
    and the note says what the mark means. The server's answers are the
    test's own (the server runs on today's clock): the page is shown the
    snapshot /api/now gives then, by polling, the event stream refused."""
    note = "* 02:00-03:00 of 2026-10-25 the second time, after summer time ended (+01:00)"
    autumn = {
        "state": "storm", "last_minute": 0, "last_10_minutes": 2, "last_hour": 3, "today": 3,
        "last_strike": "2026-10-25T02:05:00+01:00", "seconds_since_last": 120, "all_clear_in": 1680,
        "file": "20261025.GEW", "bad_lines": 0, "file_seen": True, "logger": None, "logger_silent": False,
        "time": "2026-10-25T02:07:00+01:00", "zone": "CET", "clear_after_seconds": 1800,
        "recent": [{"time": "2026-10-25T02:05:00+01:00", "strength": 20},
                   {"time": "2026-10-25T02:50:00+02:00", "strength": 90},
                   {"time": "2026-10-25T02:10:00+02:00", "strength": 10}],
        # Today's hours by the clock: 02 holds both passes' strikes, one of
        # them the second's.
        "per_minute": [0] * 60, "hours": [0, 0, 3] + [0] * 21,
        "leaving": {"last_minute": [], "last_10_minutes": [], "last_hour": []},
        "second_pass": [{"from": "2026-10-25T02:00:00+01:00", "to": "2026-10-25T03:00:00+01:00", "note": note,
                         "strikes": 1}],
    }
    storms = {"storms": [{"start": "2026-10-25T02:50:00+02:00", "end": "2026-10-25T02:05:00+01:00",
                          "strikes": 2, "strongest": 90}]}
    snapshot = {"now": autumn}

    def answer(event):
        request = event["params"]
        path = request["request"]["url"].split("/", 3)[3]
        if path.startswith("api/stream"):
            browser.call("Fetch.failRequest", {"requestId": request["requestId"], "errorReason": "Failed"})
            return
        body = snapshot["now"] if path.startswith("api/now") else storms if path.startswith("api/storms") \
            else {"days": []}
        browser.call("Fetch.fulfillRequest", {
            "requestId": request["requestId"], "responseCode": 200,
            "responseHeaders": [{"name": "Content-Type", "value": "application/json"}],
            "body": base64.b64encode(json.dumps(body).encode()).decode()})

    def shown_within(seconds, expression, expected):
        end = time.monotonic() + seconds
        value = None
        while time.monotonic() < end:
            paused = [e for e in browser.events if e.get("method") == "Fetch.requestPaused"]
            browser.events = [e for e in browser.events if e.get("method") != "Fetch.requestPaused"]
            for event in paused:
                answer(event)
            value = browser.evaluate(expression)
            if value == expected:
                return True
            time.sleep(0.05)
        fail(f"{expression} is {value!r}, not {expected!r}")
        return False

    browser.call("Fetch.enable", {"patterns": [{"urlPattern": "*/api/*"}]})
    try:
        browser.call("Page.navigate", {"url": url})
        shown_within(10, text_of("last_strike"), "2026-10-25 02:05:00*")
        shown_within(5, text_of("last_storm"), "2026-10-25 02:50:00 \u2013 02:05:00*, 2 strikes, strongest 90 (going on)")
        shown_within(5, "Array.from(document.querySelectorAll('#recent td:first-child')).map(c => c.textContent)",
                     ["02:05:00*", "02:50:00", "02:10:00"])
        shown_within(5, "(document.getElementById('second_pass') || {}).textContent", note)
        # The last 24 hours are 24 true hours: the passes a bar each, and
        # the chart beginning an hour later (bar i at x = 20 i + 2).
        hour_bars = ("[document.getElementById('hours_from').textContent].concat(Array.from("
                     "document.querySelectorAll('#hours rect')).map(r => Math.round(r.getAttribute('x') / 20) + "
                     "':' + r.textContent))")
        shown_within(5, hour_bars, ["04:00", "22:2", "23:1"])
        path = os.path.join(out_dir, "stormstat-live-autumn-1280.png")
        screenshot(browser, 1280, path)
        print("screenshot", path)
        # Later, no time of the second pass left on the page (the storm,
        # asked for anew as the state changed, ends after the hour): no
        # mark, and the note hidden.
        later = dict(autumn, state="all_clear", all_clear_in=None, last_strike="2026-10-25T03:40:00+01:00",
                     time="2026-10-25T04:11:00+01:00", recent=[{"time": "2026-10-25T03:40:00+01:00", "strength": 5}])
        storms["storms"][0]["end"] = "2026-10-25T03:40:00+01:00"
        snapshot["now"] = later
        shown_within(10, text_of("last_strike"), "2026-10-25 03:40:00")
        shown_within(5, hour_bars, ["06:00", "20:2", "21:1"])
        shown_within(5, "document.getElementById('second_pass').hidden && "
                        "document.getElementById('recent').textContent.indexOf('*') < 0", True)
    finally:
        browser.call("Fetch.disable")


def check_every_address(stormstat, folder):
    """On [::] the page says where another device finds it, and that it has
    no password."""
    try:
        with socket.socket(socket.AF_INET6) as probe:
            probe.bind(("::", 0))
    except OSError:
        print("no IPv6 here: [::] not tried")
        return
    process = subprocess.Popen([stormstat, "--serve", "--listen", "[::]:0", folder], stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True)
    try:
        lines = [process.stdout.readline().rstrip("\n")]
        while lines[-1].startswith("stormstat: ") and "no password" not in lines[-1] and len(lines) < 40:
            lines.append(process.stdout.readline().rstrip("\n"))
    finally:
        process.terminate()
        process.communicate(timeout=10)
    if not re.fullmatch(r"stormstat: serving .* on http://\[::\]:\d+/", lines[0]):
        fail(f"on [::] the first line is {lines[0]!r}")
    if lines[-1] != "stormstat: the page has no password: anyone who can reach these addresses can read it":
        fail(f"on [::] no line that the page has no password: {lines!r}")
    for line in lines[1:-1]:
        found = re.fullmatch(r"stormstat: reachable at http://(\d+\.\d+\.\d+\.\d+|\[[0-9a-f:]+\]):\d+/", line)
        if not found or found.group(1) in ("127.0.0.1", "[::1]") or found.group(1).startswith("[fe80"):
            fail(f"on [::] the address line {line!r}")
    print("on [::]:", *lines[1:-1])


def main():
    stormstat, chromium = sys.argv[1], sys.argv[2]
    shots = sys.argv[3] if len(sys.argv) > 3 else None
    work = tempfile.mkdtemp(prefix="lpt-serve-browser.")
    browser = None
    server = None
    try:
        folder = os.path.join(work, "Zorodavi")
        os.mkdir(folder)
        name, now = today_file(folder)
        with open(name, "w", newline="") as out:
            out.write(header_line())
            for minutes_ago, strength in ((50, 12), (20, 64), (2, 101)):
                out.write(day_line(now - minutes_ago * 60, strength))
        check_every_address(stormstat, folder)
        server = Server(stormstat, folder)
        url = f"http://127.0.0.1:{server.port}/"

        browser = Browser(chromium, os.path.join(work, "profile"))
        browser.open_page()
        browser.call("Emulation.setDeviceMetricsOverride",
                     {"width": 1280, "height": 900, "deviceScaleFactor": 1, "mobile": False})
        browser.call("Page.navigate", {"url": url})
        browser.wait_event("Page.loadEventFired")
        if wait_for(browser, text_of("link"), "live", 10) is None:
            fail("the event stream did not come up")
        if wait_for(browser, text_of("today"), "3", 5) is None:
            fail("the page does not show today's 3 strikes")
        if browser.evaluate(text_of("state")) != "STORM":
            fail(f"state {browser.evaluate(text_of('state'))!r} two minutes after a strike")

        browser.evaluate("window.notReloaded = true")
        strike_at = time.time()
        with open(name, "a", newline="") as out:
            out.write(day_line(strike_at, 77))
        expected_time = time.strftime("%H:%M:%S", time.localtime(strike_at))
        took = wait_for(browser, text_of("today"), "4", 5)
        if took is None:
            fail("the appended strike did not reach the page")
        else:
            print(f"appended strike on the page after {took:.2f} s")
            if took > 2.0:
                fail(f"the strike took {took:.2f} s to show")
        last = browser.evaluate(text_of("last_strike")) or ""
        if expected_time not in last:
            fail(f"last strike shows {last!r}, expected {expected_time}")
        if browser.evaluate(text_of("last_minute")) not in ("1", "2"):
            fail(f"last minute shows {browser.evaluate(text_of('last_minute'))!r}")
        if browser.evaluate("window.notReloaded === true") is not True:
            fail("the page was reloaded")
        storm = browser.evaluate(text_of("last_storm")) or ""
        if not re.search(r" [34] strikes, strongest 101 \(going on\)$", storm):
            fail(f"the last storm says {storm!r}")

        # The server goes away and comes back on the same port.
        port = server.port
        code = server.stop()
        if code != 0:
            fail(f"stormstat --serve ended with {code} on SIGTERM")
        time.sleep(0.5)
        with open(name, "a", newline="") as out:
            out.write(day_line(time.time(), 55))
        server = Server(stormstat, folder, port=port)
        took = wait_for(browser, text_of("today"), "5", 15)
        if took is None:
            fail("the page did not come back after the server restarted")
        else:
            print(f"after the restart the page was current again in {took:.2f} s")
        if browser.evaluate("window.notReloaded === true") is not True:
            fail("the page was reloaded")

        blocked = [e for e in browser.events if e.get("method") == "Log.entryAdded"
                   and "Content Security Policy" in e["params"]["entry"].get("text", "")]
        for event in blocked:
            fail("blocked by the page's own policy: " + event["params"]["entry"]["text"])

        out_dir = shots or work
        for width in (360, 1280):
            path = os.path.join(out_dir, f"stormstat-live-{width}.png")
            screenshot(browser, width, path)
            print("screenshot", path)

        # The logger's run log says it ended, after the file's last line.
        if browser.evaluate("document.getElementById('silent').hidden") is not True:
            fail("logger silent shown while the logger runs")
        ended = time.gmtime(time.time() + 2)
        with open(os.path.join(folder, "stormlog.runs"), "w") as runs:
            runs.write(time.strftime("%Y-%m-%dT%H:%M:%S+00:00", ended) + " end LPT1 378h signal TERM\n")
        if wait_for(browser, "document.getElementById('silent').hidden", False, 8) is None:
            fail("the page does not say logger silent after the logger's end")

        check_days(browser, url, folder, out_dir)
        check_repeated_hour(browser, url, out_dir)
        check_lost_contact(browser, stormstat, work, out_dir)
    finally:
        if browser:
            browser.close()
        if server and server.stop() != 0:
            fail("stormstat --serve did not end cleanly on SIGTERM")
        shutil.rmtree(work, ignore_errors=True)
    if FAILURES:
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
