#!/bin/sh
# The interface tester on the bench, driven in tmux as a user would: a device
# on select line 3 is chosen by typing its latch byte, Init raised, Select-In
# flipped, and its byte read back; then the test signal, the help page and
# the end. The pane's shell records the exit code.
#
# usage: ifctest_e2e.sh PATH_TO_ifctest [CAPTURE_FILE]
set -u
# Columns are counted in characters, not bytes.
export LC_ALL=C.UTF-8

PROGRAM=$1
CAPTURE=${2:-}
TMUX_BIN=${TMUX_BIN:-tmux}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lpt-ifctest.XXXXXX")
SOCKET="lpt-ifctest-$$"
SCENARIO=ifctest
FAILURES=0

tm() { "$TMUX_BIN" -u -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }

cleanup() {
  tm kill-server >/dev/null 2>&1
  exec 3>&- 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

cat >"$WORK/tmux.conf" <<'CONF'
set -g default-terminal screen
set -g status off
set -g remain-on-exit off
CONF

cat >"$WORK/run.sh" <<RUN
#!/bin/sh
export LPT_BENCH="ports=378,plug=board,control=$WORK/control"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
"$PROGRAM" 2>"$WORK/stderr"
echo \$? >"$WORK/rc.tmp"
mv "$WORK/rc.tmp" "$WORK/rc"
RUN

# The bench reads commands from the FIFO; holding it open for writing keeps
# it from seeing an end of file between commands.
mkfifo "$WORK/control" || { echo "FAIL: mkfifo"; exit 1; }
exec 3<>"$WORK/control"

fail() {
  echo "FAIL [$SCENARIO]: $*"
  echo "--- screen ---"
  tm capture-pane -p -t "$SCENARIO" 2>/dev/null
  echo "--------------"
  FAILURES=$((FAILURES + 1))
}

screen() { tm capture-pane -p -t "$SCENARIO"; }
row() { screen | sed -n "${1}p"; }

# Text of `length` columns of a row from `column` on (capture-pane drops
# trailing blanks, so the row is padded first).
cells() {
  row "$2" | sed -e "s/\$/$(printf '%80s' '')/" -e "s/^.\{$(($1 - 1))\}\(.\{$3\}\).*/\1/"
}

# Waits up to 10 s until the cells hold the text.
wait_for_cells() {  # column row expected-text
  i=0
  n=$(printf %s "$3" | wc -m)
  while [ $i -lt 100 ]; do
    [ "$(cells "$1" "$2" "$n")" = "$3" ] && return 0
    sleep 0.1
    i=$((i + 1))
  done
  fail "row $2 column $1: \"$(cells "$1" "$2" "$n")\", expected \"$3\""
  return 1
}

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

expect_cells() {  # column row expected-text
  got=$(cells "$1" "$2" "$(printf %s "$3" | wc -m)")
  [ "$got" = "$3" ] || fail "row $2 column $1: \"$got\", expected \"$3\""
}

keys() { tm send-keys -t "$SCENARIO" "$@"; }

run_scenario() {
  tm new-session -d -x 80 -y 24 -s "$SCENARIO" "sh" || { fail "tmux did not start"; return 1; }
  keys -l "clear; sh $WORK/run.sh"
  keys Enter
  echo "device 3 5A" >&3

  wait_for_text "Nur 1 parallele Schnittstelle vorhanden !" || return 1
  keys J Enter
  wait_for_text "Bitte wählen Sie" || return 1
  keys Enter
  wait_for_text "Testprogramm für LPT-Interface" || return 1
  expect_cells 4 3 "Datenbyteinhalt LPT1:"
  expect_cells 28 6 "X"
  expect_cells 42 5 "\$XX XXXXXXXX ** ** ** ** ** ** ** **"
  expect_cells 76 23 " 1"

  # Select line 3: its number reversed into the high nibble, C0h = 192.
  keys d b
  wait_for_cells 4 4 "dezimal:" || return 1
  keys -l 192
  keys Enter
  wait_for_cells 4 5 "\$C0 11000000 HI HI lo lo lo lo lo lo" || return 1
  expect_cells 4 4 "            "
  keys i
  wait_for_cells 28 6 "C" || return 1
  expect_cells 73 6 "0"
  expect_cells 4 10 "HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  lo  HI  HI  HI"
  expect_cells 45 15 "HI"
  expect_cells 41 20 "\$50 0101    "
  keys l
  wait_for_cells 41 20 "\$5A 01011010 lo HI lo HI HI lo HI lo" || return 1
  expect_cells 59 15 "lo"
  [ -n "$CAPTURE" ] && screen >"$CAPTURE"

  # The test signal: D0 changes about once a second, the board follows.
  keys F5
  wait_for_text "Mit beliebiger Taste Test beenden!" || return 1
  seen_c0=0
  seen_c1=0
  i=0
  while [ $i -lt 20 ]; do
    case "$(cells 4 5 3)" in
      '$C0') seen_c0=1 ;;
      '$C1') seen_c1=1 ;;
    esac
    sleep 0.1
    i=$((i + 1))
  done
  [ $seen_c0 -eq 1 ] && [ $seen_c1 -eq 1 ] || fail "D0 did not change during the test (C0 $seen_c0, C1 $seen_c1)"
  expect_cells 41 20 "\$5A"
  keys x
  wait_for_cells 5 22 "<F1> Hilfe" || return 1
  expect_cells 35 22 "<F5> Test"
  screen | grep -qF "Mit beliebiger Taste" && fail "the test's hint stayed"

  keys F1
  wait_for_text "Zur Programmrückkehr bitte eine Taste drücken!" || return 1
  expect_cells 2 1 "Die Inhalte der Register werden mit log. 0 bzw. log. 1 dargestellt,"
  keys Up
  wait_for_text "Testprogramm für LPT-Interface" || return 1
  expect_cells 28 6 "C"
  expect_cells 59 15 "lo"

  keys F10
  i=0
  while [ ! -f "$WORK/rc" ] && [ $i -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  if [ ! -f "$WORK/rc" ]; then
    fail "the program did not end"
    return 1
  fi
  rc=$(cat "$WORK/rc")
  [ "$rc" = "0" ] || fail "exit code $rc, expected 0"
  screen | grep -qF "Testprogramm" && fail "the screen was not cleared at the end"
  if [ -s "$WORK/stderr" ]; then
    fail "the program wrote to stderr: $(cat "$WORK/stderr")"
  fi
  return 0
}

run_scenario
tm kill-session -t "$SCENARIO" >/dev/null 2>&1

if [ $FAILURES -ne 0 ]; then
  echo "$FAILURES failure(s)"
  exit 1
fi
echo "ifctest end to end: passed"
