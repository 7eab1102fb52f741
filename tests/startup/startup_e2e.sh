#!/bin/sh
# The port module's start-up on the bench, driven in tmux as a user would:
# keys through send-keys, the screen through capture-pane. Each run happens
# in a shell inside the pane, which records the exit code and `stty -a`
# before and after, so a terminal left in a raw mode shows up.
#
# usage: startup_e2e.sh PATH_TO_startup_driver
set -u
# Columns are counted in characters, not bytes.
export LC_ALL=C.UTF-8

DRIVER=$1
TMUX_BIN=${TMUX_BIN:-tmux}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lpt-startup.XXXXXX")
SOCKET="lpt-startup-$$"
FAILURES=0

tm() { "$TMUX_BIN" -u -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }

cleanup() {
  tm kill-server >/dev/null 2>&1
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

cat >"$WORK/tmux.conf" <<'CONF'
set -g default-terminal screen
set -g status off
set -g remain-on-exit off
CONF

# The pane runs this for every scenario: settings, then the driver.
cat >"$WORK/run.sh" <<RUN
#!/bin/sh
name=\$1
export LPT_BENCH=\$2
export LANG=C.UTF-8 LC_ALL=C.UTF-8
stty -a >"$WORK/\$name.stty-before"
"$DRIVER"
echo \$? >"$WORK/\$name.rc.tmp"
stty -a >"$WORK/\$name.stty-after"
mv "$WORK/\$name.rc.tmp" "$WORK/\$name.rc"
RUN

fail() {
  echo "FAIL [$SCENARIO]: $*"
  echo "--- screen ---"
  tm capture-pane -p -t "$SCENARIO" 2>/dev/null
  echo "--------------"
  FAILURES=$((FAILURES + 1))
}

screen() { tm capture-pane -p -t "$SCENARIO"; }
row() { screen | sed -n "${1}p"; }

# Waits up to 10 s until the screen holds the text.
wait_for_text() {
  i=0
  while [ $i -lt 100 ]; do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
    i=$((i + 1))
  done
  fail "timed out waiting for \"$1\""
  return 1
}

# Waits up to 10 s for the driver to end and checks its exit code.
wait_for_exit() {
  i=0
  while [ ! -f "$WORK/$SCENARIO.rc" ] && [ $i -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  if [ ! -f "$WORK/$SCENARIO.rc" ]; then
    fail "the driver did not end"
    return 1
  fi
  rc=$(cat "$WORK/$SCENARIO.rc")
  [ "$rc" = "$1" ] || fail "exit code $rc, expected $1"
  grep -q "speed" "$WORK/$SCENARIO.stty-before" || fail "stty -a gave nothing in the pane"
  if ! cmp -s "$WORK/$SCENARIO.stty-before" "$WORK/$SCENARIO.stty-after"; then
    fail "terminal settings changed:"
    diff "$WORK/$SCENARIO.stty-before" "$WORK/$SCENARIO.stty-after"
  fi
}

# Text of `length` columns of a row from `column` on (capture-pane drops
# trailing blanks, so the row is padded first).
cells() {
  row "$2" | sed -e "s/\$/$(printf '%80s' '')/" -e "s/^.\{$(($1 - 1))\}\(.\{$3\}\).*/\1/"
}

expect_cells() {  # column row expected-text
  got=$(cells "$1" "$2" "$(printf %s "$3" | wc -m)")
  [ "$got" = "$3" ] || fail "row $2 column $1: \"$got\", expected \"$3\""
}

# Waits up to 10 s until the cells hold the text, then checks them.
wait_for_cells() {  # column row expected-text
  i=0
  while [ $i -lt 100 ]; do
    [ "$(cells "$1" "$2" "$(printf %s "$3" | wc -m)")" = "$3" ] && return 0
    sleep 0.1
    i=$((i + 1))
  done
  expect_cells "$1" "$2" "$3"
}

start() {  # scenario bench-settings
  SCENARIO=$1
  tm new-session -d -x 80 -y 24 -s "$SCENARIO" "sh" || { fail "tmux did not start"; return 1; }
  tm send-keys -t "$SCENARIO" -l "clear; sh $WORK/run.sh $SCENARIO '$2'"
  tm send-keys -t "$SCENARIO" Enter
}

finish() { tm kill-session -t "$SCENARIO" >/dev/null 2>&1; }

# One port: the printer warning, confirmed with J, then the offered port.
if start one "ports=378"; then
  if wait_for_text "Nur 1 parallele Schnittstelle vorhanden !"; then
    tm send-keys -t one J Enter
    if wait_for_text "Adresse von LPT1 : "; then
      expect_cells 3 2 "Anzahl der parallelen Schnittstellen : 1"
      expect_cells 52 4 "0378H"
      expect_cells 32 6 " 1"
      expect_cells 5 7 "Bitte einen an LPT1 angeschlossenen Drucker abstecken,"
      tm send-keys -t one Enter
      if wait_for_text "Basisadresse   : 0378H"; then
        expect_cells 3 2 "Gewählte Schnittstelle : LPT1"
        expect_cells 3 7 "Steuerregister : 037AH"
        tm send-keys -t one F10
        wait_for_exit 0
        screen | grep -qF "Basisadresse" && fail "the screen was not cleared at the end"
      fi
    fi
  fi
  finish
fi

# Three ports: no warning, rows 4..6, the prompt on row 8 offering 3.
if start three "ports=378,278,3BC"; then
  if wait_for_text "Adresse von LPT3 : "; then
    screen | grep -qF "Nur 1 parallele" && fail "warning shown for three ports"
    expect_cells 10 4 "Adresse von LPT1 : "
    expect_cells 52 4 "0378H"
    expect_cells 52 5 "0278H"
    expect_cells 52 6 "03BCH"
    expect_cells 10 8 "Bitte wählen Sie : "
    expect_cells 32 8 " 3"
    tm send-keys -t three 2 Enter
    if wait_for_text "Basisadresse   : 0278H"; then
      expect_cells 3 2 "Gewählte Schnittstelle : LPT2"
      tm send-keys -t three F10
      wait_for_exit 0
    fi
  fi
  finish
fi

# An empty first entry: listed as it stands and never taken. Numbers
# without an address, and keys that are no number, leave the offer of 2;
# Esc keeps it.
if start emptyfirst "ports=0,3BC"; then
  if wait_for_text "Adresse von LPT2 : "; then
    expect_cells 42 2 "2"
    expect_cells 52 4 "0000H"
    expect_cells 52 5 "03BCH"
    expect_cells 32 7 " 2"
    for typed in 1 0 3 -1; do
      tm send-keys -t emptyfirst -- "$typed"
      wait_for_cells 32 7 "$(printf '%-2s' "$typed")"
      tm send-keys -t emptyfirst Enter
      wait_for_cells 32 7 " 2"
    done
    # Refused keys change nothing; the 1 then shows that they were read.
    tm send-keys -t emptyfirst a b c 1
    wait_for_cells 32 7 "1 "
    tm send-keys -t emptyfirst BSpace
    wait_for_cells 32 7 "  "
    tm send-keys -t emptyfirst Escape
    if wait_for_text "Basisadresse   : 03BCH"; then
      expect_cells 3 2 "Gewählte Schnittstelle : LPT2"
      tm send-keys -t emptyfirst F10
      wait_for_exit 0
    fi
  fi
  finish
fi

# No port: the message stays on the terminal after the end.
if start none "ports=none"; then
  if wait_for_exit 0; then
    wait_for_text "Keine parallele Schnittstelle vorhanden"
  fi
  finish
fi

# One port, the warning not confirmed: it stays on the terminal.
if start refused "ports=378"; then
  if wait_for_text "Zum Programmabbruch bitte <RETURN> eingeben"; then
    tm send-keys -t refused Enter
    if wait_for_exit 0; then
      wait_for_text "Nur 1 parallele Schnittstelle vorhanden !"
      screen | grep -qF "Adresse von LPT" && fail "the list was shown after a refusal"
    fi
  fi
  finish
fi

if [ $FAILURES -ne 0 ]; then
  echo "$FAILURES failure(s)"
  exit 1
fi
echo "start-up end to end: all scenarios passed"
