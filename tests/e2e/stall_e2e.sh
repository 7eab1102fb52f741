#!/bin/sh
# A terminal that stops reading for a minute (a stalled ssh link, a paused
# tmux client), in tmux on the bench: between tmux and the program a relay
# (stall_relay.py) holds back the program's output while a file exists, so
# the program's pty fills up. The logger must log every event of the storm
# meanwhile (the day file against the storm's own list), the port tester
# must go on reading its port, neither may sit in a write to the terminal,
# and both screens must be right once the terminal reads again. (With
# blocking writes the logger stopped after some 25 s of such a stall.)
#
# usage: stall_e2e.sh STORMLOG PORTTEST STORMLIST
set -u
export LC_ALL=C.UTF-8

STORMLOG=$1
PORTTEST=$2
STORMLIST=$3
RELAY="$(dirname "$0")/stall_relay.py"
STALL_S=60
STORM=600
SEED=7
# shellcheck source=tmux_lib.sh
. "$(dirname "$0")/tmux_lib.sh"
e2e_begin stall

# run.sh NAME PROGRAM BENCH: the program behind the relay; its start (ms of
# the monotonic clock is not at hand in sh, so the wall clock) to NAME.start.
write_runner <<RUN
export LPT_BENCH="\$3" LPT_DRIVE_C="$WORK/\$name.c"
date +%s%N >"$WORK/\$name.start"
python3 "$RELAY" "$WORK/\$name.pause" "$WORK/\$name.queued" sh -c 'echo \$\$ >"\$0"; exec "\$1"' \
  "$WORK/\$name.pid" "\$2" 2>"$WORK/\$name.err"
RUN

now_ms() { echo $(($(date +%s%N) / 1000000)); }

start() {  # scenario program bench-settings
  SCENARIO=$1
  mkdir -p "$WORK/$SCENARIO.c/Zorodavi"
  mkfifo "$WORK/$SCENARIO.fifo"
  run_in_pane "$SCENARIO $2 '$3'"
}

choose_port() {  # text of the program's screen
  wait_for_text "Nur 1 parallele Schnittstelle vorhanden !" || return 1
  keys J Enter
  wait_for_text "Bitte wählen Sie" || return 1
  keys Enter
  wait_for_text "$1" || return 1
}

# Samples what the program is doing (the system call it sits in) ten times
# over a second; fails when it sat in write(2) each time: it waits for its
# terminal. Skipped where /proc does not tell.
expect_not_writing() {
  _pid=$(cat "$WORK/$SCENARIO.pid")
  [ -r "/proc/$_pid/syscall" ] || { echo "SKIP [$SCENARIO]: /proc/PID/syscall not readable"; return 0; }
  _writing=0
  _i=0
  while [ $_i -lt 10 ]; do
    [ "$(cut -d' ' -f1 "/proc/$_pid/syscall")" = 1 ] && _writing=$((_writing + 1))
    sleep 0.1
    _i=$((_i + 1))
  done
  [ $_writing -lt 10 ] || fail "the program sits in a write to its stalled terminal"
}

# Stalls the terminal for STALL_S seconds; `during` runs in the meantime.
stall() {
  : >"$WORK/$SCENARIO.pause"
  _until=$(($(now_ms) + STALL_S * 1000))
  while [ "$(now_ms)" -lt "$_until" ]; do during; sleep 0.5; done
  expect_not_writing
  queued=$(cat "$WORK/$SCENARIO.queued")
  rm -f "$WORK/$SCENARIO.pause"
}

bench_command() {
  timeout 5 sh -c "printf '%s\n' '$1' >'$WORK/$SCENARIO.fifo'" || fail "the bench took no command \"$1\" (the program reads no port)"
}

logger() {
  start logger "$STORMLOG" "ports=378,plug=board,storm=$STORM,seed=$SEED,clock=1999-07-14T15:32:07,control=$WORK/logger.fifo" ||
    return 1
  choose_port "Blitzereignisse" || return 1
  log="$WORK/logger.c/Zorodavi/19990714.GEW"
  wait_for_text "1999/07/14" || return 1
  during() { :; }
  stall
  [ "$queued" -gt 0 ] || fail "nothing waited in the pty: the stall stalled nothing"
  resumed_ms=$(now_ms)
  # Once the terminal reads again the screen is the current one: the last
  # event shown is one of the last in the file, the frame is whole.
  sleep 2
  shown=$(cells 23 10 12)
  expect_cells 1 24 "└"
  expect_cells 5 22 "<F1> Hilfe     <F3> Reset     <F5> Test"
  expect_cells 2 8 "┌───── Blitzereignisse"
  keys F10
  wait_for_exit 0 || return 1
  finish
  # Every event of the storm from the first one logged on, none lost: the
  # file's strengths follow the storm's list. A strike that began and ended
  # while the busy machine gave the logger no processor (or a day-file
  # fsync took long) is counted into the next event, as on a PC that looked
  # away, and one that ended right while a count was cleared is gone: such
  # a line holds the sum of a run of the list's events or follows a few
  # left out (how many such lines there are depends on the machine's load;
  # they are counted, not judged). A logger that waited for its terminal
  # ends the file early, hundreds of events short, and breaks the list.
  sed -n '2,$p' "$log" | sed 's/.*= *//; s/\r$//' >"$WORK/logged"
  lines=$(wc -l <"$WORK/logged")
  [ "$lines" -gt 100 ] || fail "only $lines events logged"
  started_ms=$(($(cat "$WORK/logger.start") / 1000000))
  # The list runs on well past the F10, however late a loaded machine
  # brought it: a longer list lets no wrong file pass.
  "$STORMLIST" "$STORM" "$SEED" $(((resumed_ms - started_ms) / 1000 + 60)) >"$WORK/storm" ||
    { fail "stormlist failed"; return 1; }
  # Events that began before the terminal read again, less a second of slack.
  due=$(awk -v t=$(((resumed_ms - started_ms - 1000) * 1000)) '$1 < t' "$WORK/storm" | wc -l)
  verdict=$(awk -v due="$due" -f "$(dirname "$0")/stall_follow.awk" "$WORK/logged" "$WORK/storm")
  [ -n "${STALL_KEEP:-}" ] && cp "$WORK/logged" "$WORK/storm" "$log" "$STALL_KEEP"
  case "$verdict" in
    "ok "*) joined=${verdict#ok } ;;
    *) fail "$verdict ($lines lines)" ;;
  esac
  grep -qF "$shown" "$log" || fail "the screen after the stall shows \"$shown\", no event's time in the file"
  echo "logger: $lines lines logged ($joined joining events the busy machine let pass unseen)," \
    "$due events came before the stall ended, $queued bytes waited in the pty"
}

porttest_status() {
  start status "$PORTTEST" "ports=378,plug=none,control=$WORK/status.fifo" || return 1
  choose_port "Testprogramm für parallele Schnittstelle" || return 1
  # The status lines change faster than any terminal shows them.
  during() {
    for _b in 00 FF 0F F0 55 AA 00 FF 0F F0; do bench_command "status $_b"; done
  }
  stall
  bench_command "status 5A"
  # The status register reads 5Ah as 58h (bits 0..2 are no lines).
  wait_for_cells 5 19 " 88 \$58 01011000" || return 1
  expect_cells 72 23 " LPT 1"
  keys F10
  wait_for_exit 0 || return 1
  finish
}

# Both at once, each in its own session: a minute of stall is enough.
(
  logger
  exit "$FAILURES"
) &
logger_job=$!
porttest_status
wait "$logger_job" || FAILURES=$((FAILURES + 1))
e2e_end "stall end to end: passed"
