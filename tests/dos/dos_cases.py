"""The DOSBox cases: a program, a keyboard script (see loader/loader.cpp)
and what must stand on the screens the script copies."""

import re
from dataclasses import dataclass, field


@dataclass
class Case:
    program: str
    script: str
    exit_code: int = 0
    port: bool = True          # DOSBox's device at 378h (off: three empty table entries)
    screens: dict = field(default_factory=dict)     # name -> [(row, text or re)]
    attributes: dict = field(default_factory=dict)  # name -> [(column, row, attribute)]
    cursor: tuple = None       # (column, row) of the BIOS cursor at the end
    shapes: dict = field(default_factory=dict)      # screen name -> cursor shape (CH, CL)
    folders: tuple = ()        # made on C: before the run
    files: dict = field(default_factory=dict)       # path on C: -> bytes or re
    place_in: tuple = ()       # the runtime stop's offset lies in one of these functions
    runs_dry: bool = False     # the program still asks for keys when the script ends


PROBE_TOP = [
    (1, "DOS PROBE"),
    # DOSBox lists three ports, only LPT1 with an address.
    (2, "LPT 3 0378 0000 0000"),
    # Its device reads status 07h with data bit 7 set and 87h without.
    (3, "PORT D80 S07 D00 S87"),
    (4, "SHAPE 06 07 HIDDEN 0F 00"),
    # 1000 ms and 50 x 20 ms are both about 18.2 ticks.
    (6, re.compile(r"DELAY 1000MS 1[89] 50X20MS 1[89]")),
    (7, "FILE exists=0 create=0 write=0 close=0 append=0 write=0 close=0 exists=1"),
    (8, "MISSING append=3 create=3 exists=0"),
]

CASES = {
    "probe_keys_and_screen": Case(
        program="PROBE.COM",
        script="""
            idle 2
            snap START
            text J
            key f1
            key e0up
            key 00E0
            key f10
            snap KEYS
            text w
            snap WRAP
            text x
        """,
        exit_code=7,
        screens={
            "START": PROBE_TOP + [(11, "")],
            # J, F1, the grey up key (E0h 48h), the character E0h, F10
            "KEYS": [(11, "KEYS 74 0:59 0:72 224 0:68")],
            "WRAP": [(9, "KEYS 74 0:59 0:72 224 0:68 119"),
                     (23, "0123456789" * 8), (24, "WRAP"), (25, "AFTER")],
            # x on row 11 (after two scrolls), then the end moves below the
            # lowest row in use, the 25th: one more scroll.
            "FINAL": [(8, "KEYS 74 0:59 0:72 224 0:68 119"),
                      (10, "KEYS 74 0:59 0:72 224 0:68 119 120"),
                      (22, "0123456789" * 8), (23, "WRAP"), (24, "AFTER"), (25, "")],
        },
        attributes={
            "START": [(1, 1, 0x0F), (9, 1, 0x0F), (10, 1, 0x07), (1, 2, 0x07)],
            "KEYS": [(1, 11, 0x70), (26, 11, 0x70), (27, 11, 0x07)],
            # The scroll blanks the new row in the attribute in force.
            "WRAP": [(1, 23, 0x70), (80, 23, 0x70), (4, 24, 0x70), (5, 24, 0x70),
                     (1, 25, 0x07), (6, 25, 0x07)],
        },
        cursor=(1, 25),
        shapes={"START": 0x0607, "FINAL": 0x0607},
        files={"PROBE.TXT": b"first line\r\nsecond line\r\n"},
    ),
    "probe_runtime_stop": Case(
        program="PROBE.COM",
        script="text r",
        exit_code=101,
        screens={"FINAL": [(11, "KEYS 114"),
                           (12, re.compile(r"Runtime error 101 at [0-9A-F]{4}:[0-9A-F]{4}\.")),
                           (13, "")]},
        attributes={"FINAL": [(1, 12, 0x07)]},
        cursor=(1, 13),
        place_in=("KeyLoop", "ProgramMain"),
    ),
    # A program that waits for more keys than the script has is ended by the
    # loader (exit code 255) instead of hanging DOSBox.
    "probe_script_runs_dry": Case(
        program="PROBE.COM",
        script="text J",
        runs_dry=True,
        exit_code=255,
        screens={"FINAL": [(11, "KEYS 74")]},
    ),
    "probe_empty_port_table": Case(
        program="PROBE.COM",
        port=False,
        script="text q",
        screens={"FINAL": [(2, "LPT 3 0000 0000 0000"), (3, "PORT"), (13, "BYE")]},
        cursor=(1, 14),
    ),
}
