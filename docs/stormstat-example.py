#!/usr/bin/env python3
"""Writes the README's stormstat example: a week of July 1999 in Central
Europe (UTC+2) as the logger leaves it, with its run log: storms on the
14th and 15th, a quiet day with a file and one without, a crash on the
18th, the logger off on the 19th and back on the 20th.

usage: docs/stormstat-example.py FOLDER   then   TZ=Europe/Berlin stormstat FOLDER
"""
import os
import random
import sys

HEADER = "Datum        Uhrzeit        in h          Staerke"
# (day, start hh:mm, end hh:mm, busiest strikes a minute)
STORMS = [
    (14, "15:35", "17:53", 22),
    (14, "21:05", "21:53", 6),
    (15, "00:01", "00:40", 9),
    (15, "13:45", "14:23", 18),
    (20, "18:10", "19:02", 12),
]
RUNS = """1999-07-12T18:00:00+02:00 start LPT1 378h ppdev
1999-07-18T09:00:00+02:00 running LPT1 378h
1999-07-20T10:12:31+02:00 start LPT1 378h ppdev
1999-07-20T23:12:31+02:00 running LPT1 378h
1999-07-21T00:12:31+02:00 running LPT1 378h
"""


def minutes(text):
    hours, mins = text.split(":")
    return int(hours) * 60 + int(mins)


def line(day, millis, strength):
    seconds, ms = divmod(millis, 1000)
    micro_hours = (millis * 10 + 18) // 36
    return "1999/07/%02d @ %02d:%02d:%02d:%03d  %10s  =  %d\r\n" % (
        day, seconds // 3600, seconds // 60 % 60, seconds % 60, ms,
        "%d.%06d" % (micro_hours // 1000000, micro_hours % 1000000), strength)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    chance = random.Random(1999)
    events = {14: [], 15: [], 16: [], 20: []}
    for day, start, end, peak in STORMS:
        first, last = minutes(start), minutes(end)
        for minute in range(first, last + 1):
            # Rising to the busiest minute a third of the way in, then ebbing.
            top = first + (last - first) // 3
            share = (minute - first) / max(top - first, 1) if minute <= top else (last - minute) / max(last - top, 1)
            for _ in range(chance.randint(0, max(1, round(peak * share)))):
                events[day].append((minute * 60_000 + chance.randint(0, 59_999), chance.randint(0, 127)))
    for day, day_events in events.items():
        with open(os.path.join(folder, "199907%02d.GEW" % day), "w", newline="") as out:
            out.write(HEADER + "\r\n")
            for millis, strength in sorted(day_events):
                out.write(line(day, millis, strength))
    with open(os.path.join(folder, "stormlog.runs"), "w") as out:
        out.write(RUNS)


if __name__ == "__main__":
    main()
