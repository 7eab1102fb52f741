#!/usr/bin/env python3
"""Loads a trace in sigrok-cli (its VCD input, the way PulseView reads it) and
checks that sigrok sees the same transitions as the file holds: the same
wires, and for each wire the same levels in the same order at the same
moments, to the microsecond sigrok is asked to sample at.

usage: sigrok_check.py TRACE.vcd [MIN_TRANSITIONS]
"""
import subprocess
import sys

DOWNSAMPLE = 1000  # 1 GHz is too fine for a run of seconds: sample each us


def parse(text):
    """(names in order, {name: [(time, level)]}, timescale factor to ns)."""
    codes, names, changes = {}, [], {}
    scale = 1
    now = 0
    body = False
    for line in text.splitlines():
        words = line.split()
        if not words:
            continue
        if not body:
            if words[0] == "$timescale":
                unit = "".join(words[1:-1])
                scale = {"1ns": 1, "1us": 1000, "1000ns": 1000}.get(unit)
                if scale is None:
                    raise SystemExit(f"unexpected timescale {unit!r}")
            elif words[0] == "$var":
                codes[words[3]] = words[4]
                names.append(words[4])
                changes[words[4]] = []
            elif words[0] == "$enddefinitions":
                body = True
            continue
        for word in words:  # sigrok writes "#10 1! 0\"" on one line
            if word.startswith("#"):
                now = int(word[1:]) * scale
            elif word[0] in "01xz" and word[1:] in codes:
                level = 1 if word[0] == "1" else 0  # sigrok takes x as 0
                track = changes[codes[word[1:]]]
                if not track or track[-1][1] != level:
                    track.append((now, level))
    return names, changes


def main():
    path = sys.argv[1]
    least = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    with open(path, encoding="ascii") as f:
        names, ours = parse(f.read())
    run = subprocess.run(
        ["sigrok-cli", "-I", f"vcd:downsample={DOWNSAMPLE}", "-i", path, "-O", "vcd"],
        capture_output=True, text=True, timeout=120, check=False)
    if run.returncode != 0:
        raise SystemExit(f"sigrok-cli failed ({run.returncode}): {run.stderr.strip()}")
    sigrok_names, theirs = parse(run.stdout)
    failures = []
    if sigrok_names != names:
        failures.append(f"sigrok's channels {sigrok_names} are not the trace's {names}")
    transitions = 0
    for name in names:
        mine = ours[name]
        seen = theirs.get(name, [])
        transitions += len(mine) - 1  # not the starting level
        if [level for _, level in mine] != [level for _, level in seen]:
            failures.append(f"{name}: levels {mine[:8]}... but sigrok shows {seen[:8]}...")
            continue
        for (at, level), (seen_at, _) in zip(mine, seen):
            # A change just after a sample point shows at the next one.
            if not at // DOWNSAMPLE * DOWNSAMPLE <= seen_at <= (at // DOWNSAMPLE + 1) * DOWNSAMPLE:
                failures.append(f"{name}: the change to {level} at {at} ns shows at {seen_at} ns")
                break
    if transitions < least:
        failures.append(f"only {transitions} transitions, expected at least {least}")
    for failure in failures:
        print("FAIL:", failure)
    if not failures:
        print(f"sigrok-cli shows the {transitions} transitions of {len(names)} wires")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
