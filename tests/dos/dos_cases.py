"""The DOSBox cases: a program, a keyboard script (see loader/loader.cpp)
and what must stand on the screens the script copies."""

import os
import re
import sys
from dataclasses import dataclass, field

# The golden screens, shared with the C++ tests: a case states only the rows
# where DOSBox's device or its keys make the DOS program show something else.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import golden  # noqa: E402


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
    empty_folders: tuple = ()  # folders on C: that must hold nothing after the run
    runs_dry: bool = False     # the program still asks for keys when the script ends
    batch: str = None          # run this TEST.BAT instead of the loader; `files` are its result


PROBE_TOP = [
    (1, "DOS PROBE"),
    # DOSBox lists three ports, only LPT1 with an address.
    (2, "LPT 3 0378 0000 0000"),
    # Its device reads status 07h with data bit 7 set and 87h without.
    (3, "PORT D80 S07 D00 S87"),
    (4, "SHAPE 06 07 HIDDEN 0F 00"),
    (6, ""),
    (7, "FILE exists=0 create=0 write=0 close=0 append=0 write=0 close=0 exists=1"),
    (8, "MISSING append=3 create=3 exists=0"),
]

CASES = {
    "probe_keys_and_screen": Case(
        program="PROBE.COM",
        script="""
            idle 2
            snap START
            text t
            snap DELAYS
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
            # 1000 ms and 50 x 20 ms are both about 18.2 ticks.
            "DELAYS": [(6, re.compile(r"DELAY 1000MS 1[89] 50X20MS 1[89]"))],
            # J, F1, the grey up key (E0h 48h), the character E0h, F10
            "KEYS": [(11, "KEYS 116 74 0:59 0:72 224 0:68")],
            "WRAP": [(9, "KEYS 116 74 0:59 0:72 224 0:68 119"),
                     (23, "0123456789" * 8), (24, "WRAP"), (25, "AFTER")],
            # x on row 11 (after two scrolls), then the end moves below the
            # lowest row in use, the 25th: one more scroll.
            "FINAL": [(8, "KEYS 116 74 0:59 0:72 224 0:68 119"),
                      (10, "KEYS 116 74 0:59 0:72 224 0:68 119 120"),
                      (22, "0123456789" * 8), (23, "WRAP"), (24, "AFTER"), (25, "")],
        },
        attributes={
            "START": [(1, 1, 0x0F), (9, 1, 0x0F), (10, 1, 0x07), (1, 2, 0x07)],
            "KEYS": [(1, 11, 0x70), (30, 11, 0x70), (31, 11, 0x07)],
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


def no_port_case(program):
    """A PC whose BIOS table holds no usable address: the program ends at
    once, without a key, and leaves the message for the DOS prompt below."""
    return Case(
        program=program,
        port=False,
        script="",
        screens={"FINAL": golden.screen("no_port")},
        attributes={"FINAL": [(10, 5, 0x70), (48, 5, 0x70)]},
        cursor=(1, 6),
    )


BLANK_SCREEN = [(row, "") for row in range(1, 26)]

# DOSBox's device: status 87h while data bit 7 is 0, Error low.
IFCTEST_DOSBOX_INPUTS = {
    20: "││                        lo            $80 1000     HI lo lo lo lo lo lo lo  ││",
}
IFCTEST_AT_START = golden.screen("ifctest_start", IFCTEST_DOSBOX_INPUTS)
# S, R and D 0: Strobe low, interrupt enable on, data bit 0 set.
IFCTEST_AFTER_KEYS = golden.screen("ifctest_start", {
    **IFCTEST_DOSBOX_INPUTS,
    5: "││ $01 00000001 lo lo lo lo lo lo lo HI  $XX XXXXXXXX ** ** ** ** ** ** ** ** ││",
    15: "││$11 00010001     lo            HI         lo            HI            HI    ││",
})

STORMLOG_SCREEN = golden.screen("stormlog_start")

CASES.update({
    "ifctest_keys_and_end": Case(
        program="IFCTEST.COM",
        script="""
            # three ports listed, LPT1 offered: Enter takes it
            snap CHOICE
            key enter
            idle 2
            snap MAIN
            text s
            text R
            text d
            text 0
            idle 2
            snap KEYS
            key f1
            snap HELP
            key enter
            idle 2
            snap BACK
            key f10
        """,
        screens={
            "CHOICE": golden.screen("port_list_dosbox"),
            "MAIN": IFCTEST_AT_START,
            "KEYS": IFCTEST_AFTER_KEYS,
            "HELP": golden.screen("register_help"),
            "BACK": IFCTEST_AFTER_KEYS,
            "FINAL": BLANK_SCREEN,
        },
        attributes={
            "MAIN": [(1, 1, 0x70), (4, 3, 0x0F), (5, 3, 0x07), (18, 14, 0x0F), (19, 14, 0x07)],
        },
        # hidden while it waits for a command, as it was at the end
        shapes={"MAIN": 0x0F00, "KEYS": 0x0F00, "FINAL": 0x0607},
        cursor=(1, 1),
    ),
    "stormlog_keys_and_end": Case(
        program="STORMLOG.COM",
        script="""
            key enter
            idle 2
            snap MAIN
            key f3
            idle 2
            snap RESET
            key f1
            snap HELP
            text x
            idle 2
            snap BACK
            key f10
        """,
        folders=("ZORODAVI",),
        screens={
            "MAIN": STORMLOG_SCREEN,
            # The count read after the reset: select 14 puts 70h on the data
            # lines, so DOSBox's status reads 87h twice: (80h + 8) AND 7Fh.
            "RESET": golden.screen("stormlog_start", {
                11: "││                                                    8                       ││"}),
            "HELP": golden.screen("stormlog_help"),
            # the help leaves an empty event row behind
            "BACK": STORMLOG_SCREEN,
            "FINAL": BLANK_SCREEN,
        },
        attributes={"MAIN": [(1, 1, 0x70), (12, 1, 0x70), (3, 10, 0x0F), (55, 11, 0x07)],
                    "RESET": [(55, 11, 0x0F)]},
        shapes={"MAIN": 0x0F00, "FINAL": 0x0607},
        cursor=(1, 1),
        # Error never rises on DOSBox's device: no log file is made.
        empty_folders=("ZORODAVI",),
    ),
    "ifctest_no_usable_port": no_port_case("IFCTEST.COM"),
    "stormlog_no_usable_port": no_port_case("STORMLOG.COM"),
})

# The core's arithmetic in the 16-bit build; every expected field is one of
# the number field's rules (· = blank), the stamps those of the log lines.
NUMBER_FIELDS = [
    " 3", "-7", "> ", "<-", "  127", "> 9999", "-   42", "    3.14", "-   3.14", "> 9999.9",
    "   2.3", " .50", "-.50", " 999", "> 99", "  0",
    "   0.2",    # 0.15 counts as its 15-digit decimal, not as 0.1499999...
    "    2.68",  # 2.675 likewise
    " 32767",
]
CASES["core_arithmetic"] = Case(
    program="CORECHK.COM",
    script="",
    screens={"FINAL": [(row, "|%s|" % text) for row, text in enumerate(NUMBER_FIELDS, 1)] + [
        (20, "  7| -5|123|-2147483648| 2147483647         c:\\Zorodavi\\19990714.GEW"),
        (21, "1999/07/14 @ 15:32:07:450   15.535403  =  42"),
        (22, "1999/07/14 @ 15:32:07:461   15.535406  =  127"),
        (23, "1999/07/14 @ 09:30:00:000    9.500000  =  0"),
        (24, "1999/07/14 @ 00:00:00:000    0.000000  =  7"),
    ]},
)

def porttest_panels(data_bit7):
    """The rows DOSBox's device decides: data bit 7 set reads status 07h
    (Busy high), clear reads 87h (Busy low); the other status lines stay low
    (Err as the program shows it)."""
    status = ("  0 $00 00000000", "HI") if data_bit7 else ("128 $80 10000000", "lo")
    changed = {19: re.compile(r"││  %s                 Pegel->   %s    lo  lo   lo    (lo|HI)        ││" %
                              (re.escape(status[0]), status[1]))}
    if data_bit7:
        changed[5] = "││  128 $80 10000000                 Pegel->   HI lo lo lo lo lo lo lo        ││"
    return golden.screen("porttest_start", changed)


CASES.update({
    "porttest_warning_data_bit_and_end": Case(
        program="PORTTEST.COM",
        script="""
            # one usable port: the printer warning, answered J
            snap WARN
            text J
            key enter
            snap LIST
            key enter
            idle 2
            snap MAIN
            text D
            snap DCMD
            text 7
            idle 2
            snap BIT7
            key f10
        """,
        screens={
            "WARN": golden.screen("porttest_warning"),
            "LIST": golden.screen("porttest_port_list"),
            "MAIN": porttest_panels(data_bit7=False),
            "BIT7": porttest_panels(data_bit7=True),
            "FINAL": BLANK_SCREEN,
        },
        attributes={
            "WARN": [(5, 5, 0x70), (5, 12, 0x0F), (70, 12, 0x70)],
            "MAIN": [(1, 1, 0x70), (12, 1, 0x70), (5, 3, 0x0F), (6, 3, 0x07), (2, 2, 0x0F),
                     (70, 11, 0x0F), (71, 11, 0x07)],
            # D waits for b or a bit number: those are bright, the D is not
            "DCMD": [(5, 3, 0x07), (10, 3, 0x0F), (49, 4, 0x0F), (70, 4, 0x0F), (48, 4, 0x07)],
            "BIT7": [(5, 3, 0x0F), (10, 3, 0x07), (49, 4, 0x07)],
        },
        shapes={"WARN": 0x0607, "MAIN": 0x0F00, "DCMD": 0x0F00, "FINAL": 0x0607},
        cursor=(1, 1),
    ),
    # Enter keeps the offered N: the program ends and leaves the warning,
    # with the DOS prompt to follow below its last row.
    "porttest_warning_refused": Case(
        program="PORTTEST.COM",
        script="key enter",
        screens={"FINAL": golden.screen("porttest_warning")},
        cursor=(1, 18),
    ),
    "porttest_no_usable_port": no_port_case("PORTTEST.COM"),
})

# The logger's file steps, each with the function that stops the program when
# the step fails (stormlog/logfile.cpp): on DOS the runtime stop's place lies
# in it, so the link map names the step.
LOG_FILE_STEPS = {
    "create": "CreateFailed",
    "write header": "HeaderWriteFailed",
    "close the new file": "NewFileCloseFailed",
    "open": "OpenFailed",
    "write line": "LineWriteFailed",
    "close": "CloseFailed",
}

LOG_HEADER = golden.day_header_line().encode("ascii")
CASES.update({
    "logfile_appends": Case(
        program="LOGPROBE.COM",
        script="",
        folders=("ZORODAVI",),
        screens={"FINAL": [(1, "LOG PROBE"), (2, "LOGGED")]},
        files={"ZORODAVI/19990714.GEW": LOG_HEADER +
               b"1999/07/14 @ 15:32:07:450   15.535403  =  42\r\n"
               b"1999/07/14 @ 15:32:07:461   15.535406  =  127\r\n"},
    ),
    # c:\Zorodavi missing: the first event's create fails with path not found.
    "logfile_create_fails": Case(
        program="LOGPROBE.COM",
        script="",
        exit_code=3,
        screens={"FINAL": [(1, "LOG PROBE"),
                           (2, re.compile(r"Runtime error 3 at [0-9A-F]{4}:[0-9A-F]{4}\.")),
                           (3, "")]},
        cursor=(1, 3),
        place_in=(LOG_FILE_STEPS["create"],),
    ),
})

# portcheck on DOSBox's device: data and control read back what was written,
# the status never follows the data lines (87h while D7 is low, as in every
# step of the plug's search), so the data latch passes, no plug is found,
# and the control lines are never touched.
PORTCHECK_DOSBOX_REPORT = golden.lines("portcheck_loopback")[:4] + [
    "Loopback plug: none (no input follows D0..D4); inputs read 87h: all held low",
    re.compile(r"Port restored: data [0-9A-F]{2}h, control [0-9A-F]{2}h"),
    "Verdict: no loopback plug, inputs held low: only the data register was tested",
]
PORTCHECK_REPORT = list(enumerate(PORTCHECK_DOSBOX_REPORT, 1)) + [(len(PORTCHECK_DOSBOX_REPORT) + 1, "")]


def report_file(lines):
    """The report as it stands in a file (CR LF ended lines), as a pattern."""
    return re.compile(b"".join((line.pattern if isinstance(line, re.Pattern) else re.escape(line)).encode("ascii") +
                               rb"\r\n" for line in lines))


CASES.update({
    "portcheck_latches_and_verdict": Case(
        program="PORTCHK.COM",
        script="""
            # three ports listed, LPT1 offered: Enter takes it
            snap CHOICE
            key enter
        """,
        exit_code=3,
        screens={"CHOICE": golden.screen("port_list_dosbox"),
                 "FINAL": PORTCHECK_REPORT},
        cursor=(1, 8),
    ),
    "portcheck_no_usable_port": Case(
        program="PORTCHK.COM",
        port=False,
        script="",
        exit_code=4,
        # The report lines follow the command at the DOS prompt, as a DOS
        # program's output does.
        screens={"FINAL": [(21, "C:\\>RUNKEYS.COM PORTCHK.COM TEST.KEY"),
                           (22, "No parallel port installed (the BIOS table lists none)"),
                           (23, "Verdict: no port: nothing was checked")]},
        cursor=(1, 24),
    ),
})


def errorlevel_lines(command, level_file):
    """Batch lines that run `command` and write its ERRORLEVEL (0..9) to the file."""
    lines = [command]
    for level in range(9, 0, -1):
        lines.append("IF ERRORLEVEL %d GOTO %s%d" % (level, level_file, level))
    lines.append("ECHO LEVEL 0 > %s.TXT" % level_file)
    lines.append("GOTO %sEND" % level_file)
    for level in range(9, 0, -1):
        lines += [":%s%d" % (level_file, level), "ECHO LEVEL %d > %s.TXT" % (level, level_file),
                  "GOTO %sEND" % level_file]
    lines.append(":%sEND" % level_file)
    return "\n".join(lines)


def level(n):
    return re.compile(rb"LEVEL %d ?\r\n" % n)


# PORTCHK N in a batch file: no dialog, the report through standard output
# into a file, the outcome in ERRORLEVEL. DOSBox lists LPT2 without an
# address; a bad argument prints the usage on the screen and no report.
CASES.update({
    "portcheck_batch_redirected": Case(
        program="PORTCHK.COM",
        script="",
        batch="\n".join([
            "@ECHO OFF",
            errorlevel_lines("PORTCHK 1 > REPORT.TXT", "L1"),
            errorlevel_lines("PORTCHK 2 > NOPORT.TXT", "L2"),
            errorlevel_lines("PORTCHK X > BADARG.TXT", "L3"),
            errorlevel_lines("PORTCHK /? > USAGE.TXT", "L4"),
        ]),
        files={
            "REPORT.TXT": report_file(PORTCHECK_DOSBOX_REPORT),
            "L1.TXT": level(3),
            "NOPORT.TXT": b"The named port is not installed (the BIOS table has no address for it)\r\n"
                          b"Verdict: no such port: nothing was checked\r\n",
            "L2.TXT": level(2),
            "BADARG.TXT": b"",
            "L3.TXT": level(2),
            "USAGE.TXT": re.compile(rb"Usage: PORTCHK \[N\] .*\r\nERRORLEVEL: 0 passed, 1 a check failed, .*"
                                    rb"5 the report could not be written\.\r\n", re.S),
            "L4.TXT": level(0),
        },
    ),
    "portcheck_batch_no_port": Case(
        program="PORTCHK.COM",
        port=False,
        script="",
        batch="\n".join(["@ECHO OFF", errorlevel_lines("PORTCHK 1 > REPORT.TXT", "L1")]),
        files={
            "REPORT.TXT": b"No parallel port installed (the BIOS table lists none)\r\n"
                          b"Verdict: no port: nothing was checked\r\n",
            "L1.TXT": level(4),
        },
    ),
})
