#!/bin/sh
# The port tester on the bench, driven in tmux as a user would. With the
# loopback plug the status lines follow the data lines (status bits 3..7
# read D0, D1, D2, D3 and not D4); then the test signal, the help page and
# the end. With three ports the last is offered and shown as LPT3. The
# pane's shell records the exit code.
#
# usage: porttest_e2e.sh PATH_TO_porttest [CAPTURE_FILE]
set -u
# Columns are counted in characters, not bytes.
export LC_ALL=C.UTF-8

PROGRAM=$1
CAPTURE=${2:-}
TMUX_BIN=${TMUX_BIN:-tmux}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lpt-porttest.XXXXXX")
SOCKET="lpt-porttest-$$"
SCENARIO=none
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

# run.sh SETTINGS: the program on the bench; its exit code lands in rc.
cat >"$WORK/run.sh" <<RUN
#!/bin/sh
export LPT_BENCH="\$1"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
rm -f "$WORK/rc"
"$PROGRAM" 2>"$WORK/stderr"
echo \$? >"$WORK/rc.tmp"
mv "$WORK/rc.tmp" "$WORK/rc"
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

start() {  # scenario-name bench-settings
  SCENARIO=$1
  tm new-session -d -x 80 -y 24 -s "$SCENARIO" "sh" || { fail "tmux did not start"; return 1; }
  keys -l "clear; sh $WORK/run.sh '$2'"
  keys Enter
}

# F10 ends with exit code 0 and a cleared screen.
expect_end() {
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
  tm kill-session -t "$SCENARIO" >/dev/null 2>&1
  return 0
}

loopback() {
  start loopback "ports=378,plug=loopback" || return 1
  wait_for_text "Nur 1 parallele Schnittstelle vorhanden !" || return 1
  expect_cells 35 17 "Zum Programmabbruch bitte <RETURN> eingeben"
  keys J Enter
  wait_for_text "Bitte wählen Sie" || return 1
  screen | grep -qF "Nur 1 parallele" && fail "the warning stayed after J"
  keys Enter
  wait_for_text "Testprogramm für parallele Schnittstelle" || return 1
  expect_cells 5 3 "Datenbyteinhalt LPT1:"
  expect_cells 72 23 " LPT 1"
  # Data 0: only Busy's bit is set, from the inverted D4.
  wait_for_cells 5 19 "128 \$80 10000000" || return 1
  expect_cells 48 19 "lo    lo  lo   lo    HI"

  keys d 0
  wait_for_cells 5 5 "  1 \$01 00000001" || return 1
  wait_for_cells 5 19 "136 \$88 10001000" || return 1
  expect_cells 69 19 "lo"

  # 30: D1..D4 high, D0 low.
  keys d b
  wait_for_cells 5 4 "Dez" || return 1
  keys -l 30
  keys Enter
  wait_for_cells 5 5 " 30 \$1E 00011110" || return 1
  wait_for_cells 5 19 "112 \$70 01110000" || return 1
  expect_cells 48 19 "HI    HI  HI   HI    HI"
  keys D 4
  wait_for_cells 5 19 "240 \$F0 11110000" || return 1
  expect_cells 48 19 "lo    HI  HI   HI    HI"
  keys s
  wait_for_cells 72 12 "lo" || return 1
  [ -n "$CAPTURE" ] && screen >"$CAPTURE"

  # The test signal: D0 and with it Err change about once a second.
  keys F5
  wait_for_text "Mit beliebiger Taste Test beenden!" || return 1
  seen_even=0
  seen_odd=0
  i=0
  while [ $i -lt 20 ]; do
    case "$(cells 5 5 7)" in
      ' 14 $0E') seen_even=1 ;;
      ' 15 $0F') seen_odd=1 ;;
    esac
    sleep 0.1
    i=$((i + 1))
  done
  [ $seen_even -eq 1 ] && [ $seen_odd -eq 1 ] || fail "D0 did not alternate during the test (0E $seen_even, 0F $seen_odd)"
  keys x
  wait_for_cells 5 22 "<F1> Hilfe" || return 1
  expect_cells 35 22 "<F5> Test"
  screen | grep -qF "Mit beliebiger Taste" && fail "the test's hint stayed"
  # The status panel follows D0 again once the loop waits.
  case "$(cells 5 5 7)" in
    ' 14 $0E') wait_for_cells 69 19 "HI" ;;
    ' 15 $0F') wait_for_cells 69 19 "lo" ;;
    *) fail "data byte after the test: \"$(cells 5 5 7)\"" ;;
  esac
  expect_cells 72 12 "lo"

  keys F1
  wait_for_text "Zur Programmrückkehr bitte eine Taste drücken!" || return 1
  expect_cells 2 1 "Die Inhalte der Register werden mit log. 0 bzw. log. 1 dargestellt,"
  keys Up
  wait_for_text "Testprogramm für parallele Schnittstelle" || return 1
  wait_for_cells 5 17 "Statusbyte" || return 1
  expect_cells 72 12 "lo"

  expect_end
}

three_ports() {
  start three "ports=378,278,3BC" || return 1
  wait_for_text "Anzahl der parallelen Schnittstellen : 3" || return 1
  screen | grep -qF "Nur 1 parallele" && fail "a warning with three ports"
  expect_cells 10 6 "Adresse von LPT3 :                        03BCH"
  expect_cells 10 8 "Bitte wählen Sie :     3"
  keys Enter
  wait_for_text "Testprogramm für parallele Schnittstelle" || return 1
  expect_cells 5 3 "Datenbyteinhalt LPT3:"
  expect_cells 72 23 " LPT 3"
  expect_end
}

loopback
three_ports

if [ $FAILURES -ne 0 ]; then
  echo "$FAILURES failure(s)"
  exit 1
fi
echo "porttest end to end: passed"
