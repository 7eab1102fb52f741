"""The golden screens and the day-file header of tests/support, read as
tests/support/screens.h and dayfile.h read them for C++: one copy each.

A screen is tests/support/screens/NAME.txt: UTF-8 (code page 437 as
Unicode), a line a row from row 1, trailing blanks cut; rows after the
file's last line are blank."""
import os

SUPPORT = os.path.dirname(os.path.abspath(__file__))
ROWS = 25
COLUMNS = 80


def lines(name):
    """The lines of a golden file as they stand (a report, or a screen's rows)."""
    with open(os.path.join(SUPPORT, "screens", name + ".txt"), encoding="utf-8") as f:
        return f.read().splitlines()


def screen(name, changed=None):
    """All 25 rows of the golden screen as [(row, text)], with the rows in
    `changed` ({row: text or compiled pattern}) put in place of the file's:
    where a program really shows something else there (another device, a
    key pressed), and nothing more."""
    rows = [row.rstrip(" ") for row in lines(name)]
    if len(rows) > ROWS or any(len(row) > COLUMNS for row in rows):
        raise ValueError("golden screen %s does not fit 80 x 25" % name)
    rows += [""] * (ROWS - len(rows))
    changed = changed or {}
    if any(not 1 <= row <= ROWS for row in changed):
        raise ValueError("golden screen %s: no such row in %s" % (name, sorted(changed)))
    return [(row, changed.get(row, rows[row - 1])) for row in range(1, ROWS + 1)]


def row(name, number):
    """One row of the golden screen."""
    return dict(screen(name))[number]


def day_header_text():
    """The day file's header line without its line end."""
    with open(os.path.join(SUPPORT, "dayfile_header.txt"), encoding="ascii") as f:
        return f.read().splitlines()[0]


def day_header_line():
    """The header line as it stands in the file, CR LF ended."""
    return day_header_text() + "\r\n"
