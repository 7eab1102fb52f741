#!/usr/bin/env python3
"""Sets the receiver's own Error pulses, as a trace of the bench shows them
(LPT_TRACE, scope lpt1.board), beside the lines of the day files: every
pulse must be a line, in order, with the strength the pulse added to the
receiver's count, and no line may carry another pulse's count.

usage: pulses_check.py TRACE.vcd DAYFILE... ; prints one summary line
("pulses 293 lines 293 127s 9/9 folded 0 missing 0") and exits 1 when a
pulse is missing or a strength differs.
"""
import sys


def board_pulses(path):
    """[(rise ns, fall ns, strength)] of lpt1.board's Error, in order."""
    codes = {}
    scope = []
    levels = {}
    now = 0
    body = False
    pulses = []
    rise = None
    count_at_rise = 0
    with open(path, encoding="ascii", errors="replace") as trace:
        for line in trace:
            words = line.split()
            if not words:
                continue
            if not body:
                if words[0] == "$scope":
                    scope.append(words[2])
                elif words[0] == "$upscope":
                    scope.pop()
                elif words[0] == "$var" and scope == ["lpt1", "board"]:
                    codes[words[3]] = words[4]
                elif words[0] == "$enddefinitions":
                    body = True
                continue
            if words[0].startswith("#"):
                now = int(words[0][1:])
                continue
            if words[0][0] not in "01xz" or len(words[0]) < 2:
                continue
            name = codes.get(words[0][1:])
            if name is None:
                continue
            was_high = levels.get("error") == "1"
            levels[name] = words[0][0]
            if name == "error" and words[0][0] == "1" and not was_high:
                rise = now
                count_at_rise = count(levels)
            elif name == "error" and words[0][0] == "0" and was_high and rise is not None:
                pulses.append([rise, now, None, count_at_rise])
                rise = None
            # The count rises in the group of the fall.
            if pulses and now == pulses[-1][1]:
                pulses[-1][2] = count(levels) - pulses[-1][3]
    return [(r, f, s) for r, f, s, _ in pulses]


def count(levels):
    return sum(1 << bit for bit in range(7) if levels.get(f"count{bit}") == "1")


def day_strengths(paths):
    strengths = []
    for path in paths:
        with open(path, encoding="ascii", newline="") as day:
            for line in day.read().split("\r\n")[1:]:
                if line:
                    strengths.append(int(line.rsplit("=", 1)[1]))
    return strengths


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    pulses = board_pulses(sys.argv[1])
    lines = day_strengths(sys.argv[2:])
    strengths = [s for _, _, s in pulses]
    matched = 0
    while matched < min(len(strengths), len(lines)) and strengths[matched] == lines[matched]:
        matched += 1
    folded = sum(1 for a, b in zip(strengths, lines) if b > a)
    print(f"pulses {len(pulses)} lines {len(lines)} 127s {lines.count(127)}/{strengths.count(127)} "
          f"folded {folded} missing {len(pulses) - len(lines)} in order {matched}")
    if matched != len(pulses) or len(lines) != len(pulses):
        at = matched
        if at < len(pulses):
            rise, fall, strength = pulses[at]
            got = lines[at] if at < len(lines) else None
            print(f"first difference: pulse {at + 1} at {rise / 1e9:.6f} s, {(fall - rise) / 1e3:.0f} us, "
                  f"strength {strength}; line {at + 1}: {got}")
        sys.exit(1)


if __name__ == "__main__":
    main()
