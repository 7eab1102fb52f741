#!/usr/bin/env python3
"""Makes docs/stormstat-year.svg: the chart of a made-up station's year 2025,
storms mostly from May to September, the logger off for three weeks in July
(its run log says so) and a power cut in April.

usage: docs/stormstat-year.py BUILD_DIR"""
import datetime
import math
import os
import random
import subprocess
import sys
import tempfile

HEADER = "Datum        Uhrzeit        in h          Staerke"
YEAR = 2025
OFF = (datetime.date(YEAR, 7, 12), datetime.date(YEAR, 8, 2))  # holiday, logger off
POWER_CUT = datetime.datetime(YEAR, 4, 3, 8, 10)                 # back the next evening
BACK = datetime.datetime(YEAR, 4, 4, 19, 0)


def line(day, millis, strength):
    micro = (millis * 10 + 18) // 36
    s = millis // 1000
    return "%04d/%02d/%02d @ %02d:%02d:%02d:%03d  %10s  =  %d\r\n" % (
        day.year, day.month, day.day, s // 3600, s // 60 % 60, s % 60, millis % 1000,
        "%d.%06d" % (micro // 1000000, micro % 1000000), strength)


def storms(day, rnd):
    """A day's strikes: (millis, strength), in order."""
    season = max(0.0, math.sin((day.timetuple().tm_yday - 100) / 200 * math.pi))
    if rnd.random() > 0.05 + 0.45 * season:
        return []
    events = []
    for _ in range(1 if rnd.random() < 0.7 else 2):
        start = int(rnd.gauss(16.5, 2.5) * 3600000)
        length = rnd.randint(30, 150) * 60000
        count = int(rnd.expovariate(1 / (40 + 900 * season ** 2))) + 1
        top = rnd.choice([127, 127, 127, rnd.randint(70, 126)])
        for _ in range(count):
            at = start + int(rnd.betavariate(2, 4) * length)
            events.append((min(max(at, 0), 86399999), min(top, int(rnd.expovariate(1 / 30)))))
    return sorted(events)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stormstat-year.svg")
    rnd = random.Random(2025)
    with tempfile.TemporaryDirectory() as folder:
        day = datetime.date(YEAR, 1, 1)
        while day.year == YEAR:
            cut = POWER_CUT.date() < day < BACK.date()
            if not (OFF[0] <= day <= OFF[1]) and not cut:
                events = storms(day, rnd)
                if day == BACK.date():
                    events = [e for e in events if e[0] >= 19 * 3600000]
                if day == POWER_CUT.date():
                    events = [e for e in events if e[0] < 8 * 3600000]
                with open(os.path.join(folder, day.strftime("%Y%m%d.GEW")), "w", newline="") as f:
                    f.write(HEADER + "\r\n" + "".join(line(day, *e) for e in events))
            day += datetime.timedelta(days=1)
        stamp = lambda at: at.strftime("%Y-%m-%dT%H:%M:%S+00:00")
        with open(os.path.join(folder, "stormlog.runs"), "w") as f:
            f.write("%s start LPT1 378h ppdev\n" % stamp(datetime.datetime(YEAR - 1, 12, 30, 9, 0)))
            # The power cut: no end line, the run ends at its last hourly line.
            f.write("%s running LPT1 378h\n" % stamp(POWER_CUT.replace(minute=0)))
            f.write("%s start LPT1 378h ppdev\n" % stamp(BACK))
            f.write("%s end LPT1 378h F10\n" % stamp(datetime.datetime.combine(OFF[0], datetime.time(7, 30))))
            f.write("%s start LPT1 378h ppdev\n" % stamp(datetime.datetime.combine(OFF[1], datetime.time(21, 0))))
            f.write("%s running LPT1 378h\n" % stamp(datetime.datetime(YEAR + 1, 1, 2, 12, 0)))
        subprocess.run([os.path.join(build, "stormstat", "stormstat"), "--svg", out, "--from", "%d-01-01" % YEAR,
                        "--to", "%d-12-31" % YEAR, folder], check=True, env=dict(os.environ, TZ="UTC0"))
    print(out)


main()
