#!/usr/bin/env python3
"""Runs the .COM programs in a headless DOSBox and checks what they leave.

Each case starts DOSBox on a fresh folder mounted as C:, where RUNKEYS.COM
runs the program under test with a keyboard script and saves copies of the
text screen (4000 bytes: character, attribute) and a RESULT.TXT. The screens
are turned into rows of text (code page 437 shown as Unicode) and compared
with the case's expected rows.

  dosrun.py --com-dir DIR --case NAME     run one case (exit status 0 = pass)
  dosrun.py --com-dir DIR --show NAME     run it and print every screen
  dosrun.py --list                        the cases, with the program each needs
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dos_cases  # noqa: E402

COLUMNS = 80
ROWS = 25
SCREEN_BYTES = COLUMNS * ROWS * 2

# Glyphs the PC shows for codes 0..31 and 127 (0 as a blank).
LOW_GLYPHS = (
    " \u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c"
    "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc"
)


def glyph(code):
    if code < 32:
        return LOW_GLYPHS[code]
    if code == 127:
        return "\u2302"
    return bytes([code]).decode("cp437")


class Screen:
    """One copy of the 80 x 25 text screen."""

    def __init__(self, data):
        if len(data) != SCREEN_BYTES:
            raise ValueError("screen copy of %d bytes, not %d" % (len(data), SCREEN_BYTES))
        self.data = data

    def cell(self, column, row):
        at = ((row - 1) * COLUMNS + (column - 1)) * 2
        return self.data[at], self.data[at + 1]

    def row_text(self, row):
        return "".join(glyph(self.cell(c, row)[0]) for c in range(1, COLUMNS + 1))

    def attribute(self, column, row):
        return self.cell(column, row)[1]

    def dump(self):
        lines = []
        for row in range(1, ROWS + 1):
            lines.append("%2d|%s|" % (row, self.row_text(row)))
        return "\n".join(lines)


class Result:
    def __init__(self, folder, fields, screens, seconds, leftovers):
        self.folder = folder
        self.leftovers = leftovers
        self.fields = fields
        self.screens = screens
        self.seconds = seconds

    def exit_code(self):
        return int(self.fields.get("exit", "-1"))


DOSBOX_CONFIG = """\
[sdl]
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=true
disney={disney}
[autoexec]
mount c "{folder}"
c:
{command}
exit
"""


def run_dosbox(dosbox, com_dir, case, keep=False):
    folder = tempfile.mkdtemp(prefix="lptdos-")
    try:
        shutil.copy(os.path.join(com_dir, "RUNKEYS.COM"), folder)
        shutil.copy(os.path.join(com_dir, case.program), folder)
        for sub in case.folders:
            os.makedirs(os.path.join(folder, sub), exist_ok=True)
        with open(os.path.join(folder, "TEST.KEY"), "w", newline="\r\n") as f:
            f.write(case.script.strip() + "\n")
        command = "RUNKEYS.COM %s TEST.KEY" % case.program
        if case.batch is not None:
            # A batch file as a user writes one: its files are the result.
            with open(os.path.join(folder, "TEST.BAT"), "w", newline="\r\n") as f:
                f.write(case.batch.strip() + "\n")
            command = "CALL TEST.BAT"
        config = os.path.join(folder, "dosbox.conf")
        with open(config, "w") as f:
            f.write(DOSBOX_CONFIG.format(folder=folder, command=command,
                                         disney="true" if case.port else "false"))
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=folder)
        started = time.monotonic()
        proc = subprocess.run([dosbox, "-conf", config, "-noconsole"], cwd=folder, env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        seconds = time.monotonic() - started
        result_path = os.path.join(folder, "RESULT.TXT")
        if case.batch is not None:
            return Result(folder, {}, {}, seconds, {})
        if not os.path.exists(result_path):
            raise AssertionError("DOSBox left no RESULT.TXT; its output:\n" +
                                 proc.stdout.decode(errors="replace"))
        fields = {}
        with open(result_path, "rb") as f:
            for line in f.read().decode("ascii", errors="replace").splitlines():
                key, _, value = line.partition(" ")
                fields[key] = value
        if "error" in fields:
            raise AssertionError("the loader stopped: " + fields["error"])
        screens = {}
        for name in os.listdir(folder):
            if name.upper().endswith(".SCR"):
                with open(os.path.join(folder, name), "rb") as f:
                    screens[name.upper()[:-4]] = Screen(f.read())
        leftovers = {sub: sorted(os.listdir(os.path.join(folder, sub))) for sub in case.empty_folders
                     if os.path.isdir(os.path.join(folder, sub))}
        return Result(folder, fields, screens, seconds, leftovers)
    finally:
        if not keep:
            shutil.rmtree(folder, ignore_errors=True)


def functions_at(map_path, offset):
    """Names of the code sections of the link map that hold the offset."""
    with open(map_path) as f:
        text = f.read()
    names = []
    for m in re.finditer(r"^ (\.text\.\S+)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)", text, re.M):
        start, size = int(m.group(2), 16), int(m.group(3), 16)
        if start <= offset < start + size:
            names.append(m.group(1))
    return names


def check_place(case, result, com_dir):
    """The runtime stop's place must name the code that called the stop."""
    screen = result.screens.get("FINAL")
    rows = [screen.row_text(r) for r in range(1, ROWS + 1)] if screen else []
    found = [m for m in (re.search(r"Runtime error \d+ at ([0-9A-F]{4}):([0-9A-F]{4})\.", r)
                         for r in rows) if m]
    if not found:
        return ["no runtime error report on the screen"]
    offset = int(found[0].group(2), 16)
    # The place is the return address: the call itself ends one byte before.
    names = functions_at(os.path.join(com_dir, case.program + ".map"), offset - 1)
    if not any(want in name for name in names for want in case.place_in):
        return ["runtime stop place %04X lies in %s, not in %s" %
                (offset, names or "no function", " or ".join(case.place_in))]
    return []


def check(case, result, files, com_dir):
    """The list of differences between the case and the run."""
    problems = []
    if case.place_in:
        problems += check_place(case, result, com_dir)
    if case.batch is None and result.fields.get("hung") != ("1" if case.runs_dry else "0"):
        problems.append("the program still waited for a key when the script ended" if
                        not case.runs_dry else "the program did not wait for more keys")
    if case.batch is None and case.exit_code is not None and result.exit_code() != case.exit_code:
        problems.append("exit code %d, expected %d" % (result.exit_code(), case.exit_code))
    for name, shape in case.shapes.items():
        key = "shape" if name == "FINAL" else "shape." + name
        if result.fields.get(key) != "%04X" % shape:
            problems.append("cursor shape %s %s, expected %04X" % (name, result.fields.get(key), shape))
    if case.cursor is not None and result.fields.get("cursor") != "%d %d" % case.cursor:
        problems.append("cursor at %s, expected %d %d" % (result.fields.get("cursor"), *case.cursor))
    for name, rows in case.screens.items():
        screen = result.screens.get(name)
        if screen is None:
            problems.append("no screen %s (script not that far?)" % name)
            continue
        bad = False
        for row, expected in rows:
            actual = screen.row_text(row).rstrip()
            if isinstance(expected, re.Pattern):
                ok = expected.fullmatch(actual) is not None
                shown = expected.pattern
            else:
                ok = actual == expected.rstrip()
                shown = expected
            if not ok:
                bad = True
                problems.append("%s row %d:\n   got |%s|\n  want |%s|" % (name, row, actual, shown))
        for column, row, attribute in case.attributes.get(name, []):
            if screen is not None and screen.attribute(column, row) != attribute:
                bad = True
                problems.append("%s (%d, %d): attribute %02Xh, expected %02Xh" %
                                (name, column, row, screen.attribute(column, row), attribute))
        if bad:
            problems.append("%s as it was:\n%s" % (name, screen.dump()))
    for sub, names in result.leftovers.items():
        if names:
            problems.append("%s holds %s, expected nothing" % (sub, ", ".join(names)))
    for path, expected in case.files.items():
        data = files.get(path)
        if data is None:
            problems.append("no file %s" % path)
        elif isinstance(expected, re.Pattern):
            if expected.fullmatch(data) is None:
                problems.append("file %s: %r does not match %r" % (path, data, expected.pattern))
        elif data != expected:
            problems.append("file %s: %r, expected %r" % (path, data, expected))
    return problems


def read_files(folder, case):
    files = {}
    for path in case.files:
        parts = path.split("/")
        here = folder
        for part in parts:  # DOS names are upper case on the host, whatever the program wrote
            names = {n.upper(): n for n in os.listdir(here)} if os.path.isdir(here) else {}
            here = os.path.join(here, names.get(part.upper(), part))
        if os.path.isfile(here):
            with open(here, "rb") as f:
                files[path] = f.read()
    return files


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--dosbox", default=shutil.which("dosbox") or "dosbox")
    parser.add_argument("--com-dir")
    parser.add_argument("--case")
    parser.add_argument("--show")
    parser.add_argument("--list", action="store_true")
    args = parser.parse_args()
    if args.list:
        for name, case in dos_cases.CASES.items():
            print(name, case.program)
        return 0
    name = args.case or args.show
    if name not in dos_cases.CASES or not args.com_dir:
        parser.error("give --com-dir and one of: " + " ".join(dos_cases.CASES))
    case = dos_cases.CASES[name]
    result = run_dosbox(args.dosbox, args.com_dir, case, keep=True)
    try:
        files = read_files(result.folder, case)
        if args.show:
            print(" ".join("%s=%s" % item for item in result.fields.items()))
            for screen_name, screen in sorted(result.screens.items()):
                print("==== %s" % screen_name)
                print(screen.dump())
            for path, data in files.items():
                print("==== %s\n%r" % (path, data))
            return 0
        problems = check(case, result, files, args.com_dir)
    finally:
        shutil.rmtree(result.folder, ignore_errors=True)
    print("%s: DOSBox run %.2f s" % (name, result.seconds))
    if problems:
        print("\n".join(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
