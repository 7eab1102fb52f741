#!/bin/sh
# The logger on the bench, driven in tmux as a user would: keys through
# send-keys, lightning through the bench's control FIFO, the screen through
# capture-pane, the log file read from the directory that stands for C:.
#
# usage: stormlog_e2e.sh PATH_TO_stormlog
set -u
export LC_ALL=C.UTF-8

PROGRAM=$1
# shellcheck source=../e2e/tmux_lib.sh
. "$(dirname "$0")/../e2e/tmux_lib.sh"
e2e_begin stormlog

# The pane runs this for every scenario: settings, then the program, then
# its exit code into a file.
write_runner <<RUN
export LPT_DRIVE_C="$WORK/\$name.c"
export LPT_BENCH="ports=378,plug=board,clock=1999-07-14T15:32:07,control=$WORK/\$name.fifo"
"$PROGRAM"
RUN

# A command for the bench, through its FIFO (bounded, should the program
# have gone away).
bench_command() {
  timeout 5 sh -c "printf '%s\n' '$1' >'$WORK/$SCENARIO.fifo'" || fail "the bench took no command \"$1\""
}

start() {  # scenario
  SCENARIO=$1
  mkdir -p "$WORK/$SCENARIO.c"
  mkfifo "$WORK/$SCENARIO.fifo"
  run_in_pane "$SCENARIO"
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
  mkdir "$WORK/strike.c/Zorodavi"
  if choose_port; then
    expect_cells 3 10 "lo"
    expect_cells 5 22 "<F1> Hilfe     <F3> Reset     <F5> Test"
    expect_cells 73 23 "LPT 1"
    bench_command "strike 42"
    if wait_for_text "1999/07/14"; then
      log="$WORK/strike.c/Zorodavi/19990714.GEW"
      if [ -f "$log" ]; then
        header=$(sed -n 1p "$log")
        line=$(sed -n 2p "$log")
        [ "$header" = "$(printf 'Datum        Uhrzeit        in h          Staerke\r')" ] ||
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
    fi
  fi
  finish
fi

# No folder for the log: the first event stops the program with error 3,
# and the report line stays on the terminal after the end.
if start nofolder; then
  if choose_port; then
    bench_command "strike 7"
    if wait_for_exit 3; then
      wait_for_text "Runtime error 3 at "
      [ -e "$WORK/nofolder.c/Zorodavi" ] && fail "a folder was made"
    fi
  fi
  finish
fi

e2e_end "stormlog end to end: all scenarios passed"
