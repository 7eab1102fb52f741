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
SCENARIO=none
# shellcheck source=../e2e/tmux_lib.sh
. "$(dirname "$0")/../e2e/tmux_lib.sh"
e2e_begin porttest

# run.sh SCENARIO SETTINGS: the program on the bench.
write_runner <<RUN
export LPT_BENCH="\$2"
"$PROGRAM" 2>"$WORK/\$name.err"
RUN

start() {  # scenario-name bench-settings
  SCENARIO=$1
  run_in_pane "$SCENARIO '$2'"
}

# F10 ends with exit code 0 and a cleared screen.
expect_end() {
  keys F10
  wait_for_exit 0 || return 1
  screen | grep -qF "Testprogramm" && fail "the screen was not cleared at the end"
  if [ -s "$WORK/$SCENARIO.err" ]; then
    fail "the program wrote to stderr: $(cat "$WORK/$SCENARIO.err")"
  fi
  finish
  return 0
}

loopback() {
  start loopback "ports=378,plug=loopback" || return 1
  wait_for_screen porttest_warning || return 1
  keys J Enter
  wait_for_screen porttest_port_list || return 1  # the warning gone
  keys Enter
  # The bench's port starts with control 0Ch; at data 0 only Busy's bit is
  # set, from the inverted D4.
  wait_for_screen porttest_start \
    12 "││   12 \$0C 00001100       No        Pegel->   lo     HI      HI       HI     ││" \
    19 "││  128 \$80 10000000                 Pegel->   lo    lo  lo   lo    HI        ││" || return 1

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
  watch_cells 5 5 ' 14 $0E' ' 15 $0F'
  [ $seen_1 -eq 1 ] && [ $seen_2 -eq 1 ] || fail "D0 did not alternate during the test (0E $seen_1, 0F $seen_2)"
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
  wait_for_screen register_help || return 1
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

e2e_end "porttest end to end: passed"
