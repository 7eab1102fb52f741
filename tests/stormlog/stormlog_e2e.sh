#!/bin/sh
# The logger on the bench, driven in tmux as a user would: keys through
# send-keys, lightning through the bench's control FIFO, the screen through
# capture-pane, the log file read from the directory that stands for C:.
#
# usage: stormlog_e2e.sh PATH_TO_stormlog
set -u
export LC_ALL=C.UTF-8

PROGRAM=$1
MOUNTED=""
# shellcheck source=../e2e/tmux_lib.sh
. "$(dirname "$0")/../e2e/tmux_lib.sh"
# shellcheck source=../support/dayfile.sh
. "$(dirname "$0")/../support/dayfile.sh"
e2e_cleanup_more() { [ -n "$MOUNTED" ] && umount "$MOUNTED" 2>/dev/null; }
e2e_begin stormlog

# The pane runs this for every scenario: settings, then the program, then
# its exit code into a file.
write_runner <<RUN
export LPT_DRIVE_C="$WORK/\$name.c"
export LPT_BENCH="ports=378,plug=board,clock=1999-07-14T15:32:07,control=$WORK/\$name.fifo"
sh -c 'echo \$\$ >"\$1"; exec "\$2"' sh "$WORK/\$name.pid" "$PROGRAM"
RUN

# A command for the bench, through its FIFO (bounded, should the program
# have gone away).
bench_command() {
  timeout 5 sh -c "printf '%s\n' '$1' >'$WORK/$SCENARIO.fifo'" || fail "the bench took no command \"$1\""
}

start() {  # scenario [nofolder]: drive C: with the log folder, or without
  SCENARIO=$1
  mkdir -p "$WORK/$SCENARIO.c"
  [ "${2:-}" = nofolder ] || mkdir -p "$WORK/$SCENARIO.c/Zorodavi"
  mkfifo "$WORK/$SCENARIO.fifo"
  run_in_pane "$SCENARIO"
}

# Refused at the start in one line, before the port dialog and before
# anything is drawn; the folder is not made.
expect_folder_refused() {  # exit-code words-of-the-line
  wait_for_exit "$1" || return 1
  _line=$(screen | tr -d '\n')
  case "$_line" in
    "stormlog: the folder $WORK/$SCENARIO.c/Zorodavi $2"*"LPT_DRIVE_C"*) ;;
    *) fail "no line that names the folder and the fix: \"$_line\"" ;;
  esac
  screen | grep -qF "Nur 1 parallele" && fail "the port dialog came first"
  return 0
}

# The run log beside the day files: a stamp on the bench's clock with the
# zone's UTC offset, then the record's words, a line each.
expect_runs() {  # record-words...
  _runs="$WORK/$SCENARIO.c/Zorodavi/stormlog.runs"
  [ -f "$_runs" ] || { fail "no run log"; return 1; }
  _want=$(printf '%s\n' "$@")
  _got=$(cut -d' ' -f2- "$_runs")
  [ "$_got" = "$_want" ] || fail "run log records \"$_got\", expected \"$_want\""
  grep -Evq '^1999-07-14T15:3[2-9]:[0-5][0-9][+-][0-9][0-9]:[0-5][0-9] ' "$_runs" &&
    fail "a run log stamp is off: $(cat "$_runs")"
  return 0
}

# The printer warning answered, the one port chosen, the logger's screen up.
choose_port() {
  wait_for_text "Nur 1 parallele Schnittstelle vorhanden !" || return 1
  keys J Enter
  wait_for_text "Adresse von LPT1 : " || return 1
  keys Enter
  wait_for_text "Blitzereignisse" || return 1
}

# One strike: on the screen and in the day's file, header first, CR LF.
if start strike; then
  if choose_port; then
    wait_for_screen stormlog_start
    bench_command "strike 42 50"
    if wait_for_text "1999/07/14"; then
      log="$WORK/strike.c/Zorodavi/19990714.GEW"
      if [ -f "$log" ]; then
        header=$(sed -n 1p "$log")
        line=$(sed -n 2p "$log")
        [ "$header" = "$DAY_HEADER_TEXT$(printf '\r')" ] ||
          fail "header line: \"$header\""
        case "$line" in
          "1999/07/14 @ 15:32:0"?:???"   15.53"????"  =  42$(printf '\r')") ;;
          *) fail "event line: \"$line\"" ;;
        esac
        [ "$(wc -l <"$log")" -eq 2 ] || fail "the file holds $(wc -l <"$log") lines"
        # The screen shows what the file holds.
        expect_cells 10 10 "1999/07/14"
        expect_cells 23 10 "$(printf %s "$line" | cut -c14-37)"
        expect_cells 51 10 "42"
      else
        fail "no log file $log"
      fi
    fi
    tm send-keys -t strike F10
    if wait_for_exit 0; then
      screen | grep -qF "Blitzereignisse" && fail "the screen was not cleared at the end"
      expect_runs "start LPT1 378h bench" "end LPT1 378h F10"
    fi
  fi
  finish
fi

# Ended by a signal: the terminal comes back, the run log says how it ended.
if start signal; then
  if choose_port; then
    expect_runs "start LPT1 378h bench"
    kill -TERM "$(cat "$WORK/signal.pid")"
    wait_for_exit 143 && expect_runs "start LPT1 378h bench" "end LPT1 378h signal TERM"
  fi
  finish
fi

# A runtime stop ends the run's record with its error number: the day's
# file cannot be made where a folder of its name stands.
if start dayfolder; then
  if choose_port; then
    mkdir "$WORK/dayfolder.c/Zorodavi/19990714.GEW"
    bench_command "strike 9 50"
    wait_for_exit 5 && expect_runs "start LPT1 378h bench" "end LPT1 378h stop 5"
  fi
  finish
fi

# Too small: keys are refused, but the logger goes on logging unseen, and
# the event is on the screen once it is large enough again.
if start small; then
  if choose_port; then
    tm resize-window -t small -x 60 -y 20
    if wait_for_text "The terminal is too small:"; then
      keys F10
      bench_command "strike 33 50"
      log="$WORK/small.c/Zorodavi/19990714.GEW"
      _i=0
      until [ -f "$log" ] && [ "$(wc -l <"$log")" -ge 2 ] || [ $_i -ge 50 ]; do
        sleep 0.1
        _i=$((_i + 1))
      done
      [ -f "$log" ] && [ "$(wc -l <"$log")" -ge 2 ] || fail "no event logged while the notice showed"
      [ -f "$WORK/small.rc" ] && fail "F10 ended the logger while the notice showed"
      screen | grep -qF "1999/07/14" && fail "the event showed through the notice"
      tm resize-window -t small -x 80 -y 24
      if wait_for_gone "The terminal is too small:"; then
        wait_for_cells 5 22 "<F1> Hilfe     <F3> Reset     <F5> Test"
        wait_for_cells 10 10 "1999/07/14"
        expect_cells 51 10 "33"
      fi
    fi
    keys F10
    wait_for_exit 0
  fi
  finish
fi

# No folder for the log: found at the start, exit code 3.
if start nofolder nofolder; then
  expect_folder_refused 3 "does not exist"
  [ -e "$WORK/nofolder.c/Zorodavi" ] && fail "a folder was made"
  finish
fi

# A folder that may not be written: exit code 5. Root writes into any
# folder of a writable file system, so as root the folder is on a
# read-only mount instead.
readonly_drive="$WORK/readonly.c"
mkdir -p "$readonly_drive/Zorodavi"
if [ "$(id -u)" != 0 ]; then
  chmod 555 "$readonly_drive/Zorodavi"
elif mount -t tmpfs -o size=16k lpt-readonly "$readonly_drive" 2>/dev/null; then
  MOUNTED=$readonly_drive
  mkdir "$readonly_drive/Zorodavi"
  mount -o remount,ro "$readonly_drive" 2>/dev/null || { umount "$readonly_drive"; MOUNTED=""; }
fi
if [ "$(id -u)" = 0 ] && [ -z "$MOUNTED" ]; then
  echo "SKIP [readonly]: as root without a read-only mount every folder may be written"
elif start readonly; then
  expect_folder_refused 5 "may not be written"
  finish
fi
[ "$(id -u)" != 0 ] && chmod 755 "$readonly_drive/Zorodavi"

# A folder that goes away while the logger runs: the first event stops the
# program with error 3, and the report line stays on the terminal.
if start folderlost; then
  if choose_port; then
    rm -r "$WORK/folderlost.c/Zorodavi"
    bench_command "strike 7 50"
    if wait_for_exit 3; then
      wait_for_text "Runtime error 3 at "
      [ -e "$WORK/folderlost.c/Zorodavi" ] && fail "a folder was made"
    fi
  fi
  finish
fi

e2e_end "stormlog end to end: all scenarios passed"
