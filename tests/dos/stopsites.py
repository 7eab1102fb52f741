#!/usr/bin/env python3
"""Checks that a linked .COM image calls the runtime stop once from each of
the logger's file steps, from the step's own function, as its link map names
it: the report's place is the call's return address, so a merged or tail
call would give several steps one place, or a place in no step.

  stopsites.py --objdump OBJDUMP --image build/dos/STORMLOG.COM   (0 = pass)
"""

import argparse
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dos_cases  # noqa: E402
import dosrun  # noqa: E402

RUNTIME_STOP = "_ZN8platform11RuntimeStopEtN3lpt8TextViewE"
INSTRUCTION = re.compile(r"^\s*([0-9a-f]+):\t[0-9a-f ]+\t(\S+)\s*(.*)$")


def stop_references(disassembly):
    """(mnemonic, address of the next instruction) of every instruction that
    names the runtime stop."""
    found = []
    pending = None
    for line in disassembly.splitlines():
        m = INSTRUCTION.match(line)
        if not m:
            continue
        address = int(m.group(1), 16)
        if pending is not None:
            found.append((pending, address))
            pending = None
        if "<%s>" % RUNTIME_STOP in m.group(3):
            pending = m.group(2)
    if pending is not None:
        found.append((pending, None))
    return found


def step_of(section):
    for step, function in dos_cases.LOG_FILE_STEPS.items():
        if "%d%sE" % (len(function), function) in section:
            return step
    return None


def check(objdump, image):
    disassembly = subprocess.run([objdump, "-d", "-M", "i8086", image + ".elf"], check=True,
                                 stdout=subprocess.PIPE, text=True).stdout
    references = stop_references(disassembly)
    problems = []
    sites = {}
    for mnemonic, return_address in references:
        if not mnemonic.startswith("call") or return_address is None:
            problems.append("%s to the runtime stop: the report would not name its caller" %
                            mnemonic)
            continue
        sections = dosrun.functions_at(image + ".map", return_address - 1)
        steps = [step_of(section) for section in sections]
        if not steps or steps[0] is None:
            problems.append("a call of the runtime stop at %04X lies in %s, no file step" %
                            (return_address, sections or "no function"))
            continue
        sites.setdefault(steps[0], []).append(return_address)
    for step in dos_cases.LOG_FILE_STEPS:
        count = len(sites.get(step, []))
        if count != 1:
            problems.append("%d calls of the runtime stop for the step %s, expected 1" %
                            (count, step))
    return problems, len(references)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--objdump", default="objdump")
    parser.add_argument("--image", required=True)
    args = parser.parse_args()
    problems, count = check(args.objdump, args.image)
    print("%s: %d references to the runtime stop" % (os.path.basename(args.image), count))
    if problems:
        print("\n".join(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
