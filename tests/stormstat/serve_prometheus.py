#!/usr/bin/env python3
"""/metrics as the dashboards read it: promtool checks the exposition, and a
real Prometheus scrapes stormstat --serve on 127.0.0.1 until its query API
gives the strike counter, strikes appended after the start counted.

usage: serve_prometheus.py STORMSTAT
Exit 77 (skipped) where Debian's prometheus package is not installed."""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from serve_lib import Server, day_line, header_line, today_file  # noqa: E402

SCRAPE_WAIT = 60.0


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def get(url):
    with urllib.request.urlopen(url, timeout=10) as answer:
        return answer.headers.get("Content-Type"), answer.read().decode()


def main():
    stormstat = sys.argv[1]
    prometheus, promtool = shutil.which("prometheus"), shutil.which("promtool")
    if not prometheus or not promtool:
        print("skipped: prometheus and promtool not installed (Debian package prometheus)")
        sys.exit(77)
    work = tempfile.mkdtemp(prefix="lpt-serve-prometheus.")
    server = scraper = None
    failures = []
    try:
        folder = os.path.join(work, "Zorodavi")
        os.mkdir(folder)
        name, now = today_file(folder)
        with open(name, "w", newline="") as out:
            out.write(header_line())
            out.write(day_line(now - 120, 20))
        server = Server(stormstat, folder)
        with open(name, "a", newline="") as out:
            for strength in (5, 64, 127):
                out.write(day_line(time.time(), strength))
        target = f"127.0.0.1:{server.port}"
        deadline = time.monotonic() + 10
        while True:
            kind, text = get(f"http://{target}/metrics")
            if "stormlog_strikes_total 3" in text or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        if not kind.startswith("text/plain; version=0.0.4"):
            failures.append(f"/metrics is {kind}")
        for line in ("stormlog_strikes_total 3", 'stormlog_strike_strength_bucket{le="7"} 1',
                     'stormlog_strike_strength_bucket{le="63"} 1', 'stormlog_strike_strength_bucket{le="71"} 2',
                     'stormlog_strike_strength_bucket{le="+Inf"} 3', "stormlog_strike_strength_sum 196",
                     'stormlog_alert_state{state="storm"} 1', "stormlog_strikes_today 4"):
            if line not in text.splitlines():
                failures.append(f"/metrics without {line!r}")
        check = subprocess.run([promtool, "check", "metrics"], input=text, capture_output=True, text=True)
        if check.returncode != 0 or check.stdout.strip() or check.stderr.strip():
            failures.append(f"promtool check metrics: {check.returncode} {check.stdout!r} {check.stderr!r}")

        web = free_port()
        config = os.path.join(work, "prometheus.yml")
        with open(config, "w") as out:
            out.write("global:\n  scrape_interval: 1s\nscrape_configs:\n  - job_name: station\n"
                      f"    static_configs:\n      - targets: ['{target}']\n")
        scraper = subprocess.Popen([prometheus, f"--config.file={config}", f"--storage.tsdb.path={work}/tsdb",
                                    f"--web.listen-address=127.0.0.1:{web}"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        query = urllib.parse.urlencode({"query": "stormlog_strikes_total"})
        deadline = time.monotonic() + SCRAPE_WAIT
        value = None
        while time.monotonic() < deadline and value is None:
            time.sleep(0.5)
            try:
                _, answer = get(f"http://127.0.0.1:{web}/api/v1/query?{query}")
            except OSError:
                continue
            result = json.loads(answer).get("data", {}).get("result", [])
            if result:
                value = result[0]["value"][1]
        print(f"Prometheus's query API: stormlog_strikes_total = {value}")
        if value != "3":
            failures.append(f"Prometheus scraped stormlog_strikes_total as {value!r}, not 3")
    finally:
        if scraper:
            scraper.terminate()
            try:
                scraper.wait(timeout=10)
            except subprocess.TimeoutExpired:
                scraper.kill()
        if server and server.stop() != 0:
            failures.append("stormstat --serve did not end cleanly")
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
