#!/usr/bin/env python3
"""The web page's screenshots in docs/: a station with a storm going on,
yesterday's evening storm, quiet and partly recorded days, shot in headless
chromium at 360 and 1280 px (live, days), then again 26 s after its server
stopped (no contact).

usage: docs/stormstat-web-shots.py build/stormstat/stormstat chromium docs"""
import os, sys, time, random, shutil, tempfile
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "stormstat"))
import serve_browser as sb
from serve_lib import Server, day_line, header_line, today_file
stormstat, chromium, out = sys.argv[1], sys.argv[2], sys.argv[3]
work = tempfile.mkdtemp(prefix="web-demo.")
folder = os.path.join(work, "Zorodavi"); os.mkdir(folder)
random.seed(7)
now = time.time()
def local_day(days_ago, hour=0, minute=0):
    t = time.localtime(now)
    return time.mktime((t.tm_year, t.tm_mon, t.tm_mday - days_ago, hour, minute, 0, 0, 0, -1))
def write_day(days_ago, times):
    name = time.strftime(os.path.join(folder, "%Y%m%d.GEW"), time.localtime(local_day(days_ago, 12)))
    with open(name, "w", newline="") as f:
        f.write(header_line())
        for t in sorted(times):
            f.write(day_line(t, random.randint(5, 127)))
# today: a storm in the last 50 minutes, and a morning shower
today = [now - random.uniform(0, 3000) for _ in range(260)] + [local_day(0, 0) + random.uniform(0, 1800) for _ in range(20)]
today = [t for t in today if t >= local_day(0)]
write_day(0, today)
write_day(1, [local_day(1, 19) + random.uniform(0, 4 * 3600) for _ in range(400)])
write_day(2, [])
for d in (4, 5, 6, 8, 9):
    write_day(d, [local_day(d, 15) + random.uniform(0, 2 * 3600) for _ in range(random.randint(0, 150))])
utc = "%Y-%m-%dT%H:%M:%S+00:00"
with open(os.path.join(folder, "stormlog.runs"), "w") as runs:
    runs.write(time.strftime(utc, time.gmtime(local_day(9, 8))) + " start LPT1 378h ppdev\n")
    runs.write(time.strftime(utc, time.gmtime(local_day(7, 9))) + " end LPT1 378h F10\n")
    runs.write(time.strftime(utc, time.gmtime(local_day(6, 10))) + " start LPT1 378h ppdev\n")
    runs.write(time.strftime(utc, time.gmtime(now - 300)) + " running LPT1 378h\n")
server = Server(stormstat, folder)
browser = sb.Browser(chromium, os.path.join(work, "profile"))
try:
    browser.open_page()
    url = f"http://127.0.0.1:{server.port}/"
    for page, names in (("", "web"), ("days", "days")):
        for width in (360, 1280):
            browser.call("Emulation.setDeviceMetricsOverride", {"width": width, "height": 900, "deviceScaleFactor": 1, "mobile": width < 600})
            browser.call("Page.navigate", {"url": url + page})
            browser.wait_event("Page.loadEventFired")
            time.sleep(2.5)
            sb.screenshot(browser, width, os.path.join(out, f"stormstat-{names}-{width}.png"))
    browser.call("Emulation.setDeviceMetricsOverride", {"width": 1280, "height": 900, "deviceScaleFactor": 1, "mobile": False})
    browser.call("Page.navigate", {"url": url}); browser.wait_event("Page.loadEventFired"); time.sleep(2)
    server.stop(); server = None
    time.sleep(26)
    for width in (360, 1280):
        sb.screenshot(browser, width, os.path.join(out, f"stormstat-lost-{width}.png"))
    if sb.FAILURES:
        sys.exit(1)
finally:
    browser.close()
    if server: server.stop()
    shutil.rmtree(work, ignore_errors=True)
