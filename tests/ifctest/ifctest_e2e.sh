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
SCENARIO=ifctest
# shellcheck source=../e2e/tmux_lib.sh
. "$(dirname "$0")/../e2e/tmux_lib.sh"
e2e_cleanup_more() { exec 3>&- 2>/dev/null; }
e2e_begin ifctest

write_runner <<RUN
export LPT_BENCH="ports=378,plug=board,control=$WORK/control"
"$PROGRAM" 2>"$WORK/\$name.err"
RUN

# The bench reads commands from the FIFO; holding it open for writing keeps
# it from seeing an end of file between commands.
mkfifo "$WORK/control" || { echo "FAIL: mkfifo"; exit 1; }
exec 3<>"$WORK/control"

run_scenario() {
  run_in_pane "$SCENARIO" || return 1
  echo "device 3 5A" >&3

  wait_for_text "Nur 1 parallele Schnittstelle vorhanden !" || return 1
  keys J Enter
  wait_for_text "Bitte wählen Sie" || return 1
  keys Enter
  # The bench's board: Error low, 7h in the input's high half before any L.
  wait_for_screen ifctest_start \
    20 "││                        lo            \$70 0111     lo HI HI HI lo lo lo lo  ││" || return 1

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
  watch_cells 4 5 '$C0' '$C1'
  [ $seen_1 -eq 1 ] && [ $seen_2 -eq 1 ] || fail "D0 did not change during the test (C0 $seen_1, C1 $seen_2)"
  expect_cells 41 20 "\$5A"
  keys x
  wait_for_cells 5 22 "<F1> Hilfe" || return 1
  expect_cells 35 22 "<F5> Test"
  screen | grep -qF "Mit beliebiger Taste" && fail "the test's hint stayed"

  keys F1
  wait_for_screen register_help || return 1
  keys Up
  wait_for_text "Testprogramm für LPT-Interface" || return 1
  expect_cells 28 6 "C"
  expect_cells 59 15 "lo"

  keys F10
  wait_for_exit 0 || return 1
  screen | grep -qF "Testprogramm" && fail "the screen was not cleared at the end"
  if [ -s "$WORK/$SCENARIO.err" ]; then
    fail "the program wrote to stderr: $(cat "$WORK/$SCENARIO.err")"
  fi
  return 0
}

run_scenario
finish

e2e_end "ifctest end to end: passed"
