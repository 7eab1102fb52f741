#!/bin/sh
# LPT_TRACE with the built programs on the bench: a trace file that cannot
# be written refused in one line before the terminal is touched; the
# logger's trace of an event on the screen and in --service mode, of a run
# ended by a signal, and portcheck's, each loaded in sigrok-cli and compared
# with what the file holds.
#
# usage: trace_e2e.sh STORMLOG PORTTEST PORTCHECK SIGROK_CHECK.py
set -u
export LC_ALL=C.UTF-8

STORMLOG=$1
PORTTEST=$2
PORTCHECK=$3
CHECK=$4
# shellcheck source=../e2e/tmux_lib.sh
. "$(dirname "$0")/../e2e/tmux_lib.sh"
e2e_begin trace

SIGROK=1
command -v sigrok-cli >/dev/null 2>&1 || { SIGROK=0; echo "SKIP: the traces are not read by sigrok-cli (Debian: sigrok-cli)"; }

sigrok_check() {  # trace least-transitions
  [ "$SIGROK" = 1 ] || return 0
  python3 "$CHECK" "$1" "$2" || fail "sigrok-cli does not show what $1 holds"
}

# The last line of a closed trace is its closing stamp.
expect_closed() {  # trace
  [ -s "$1" ] || { fail "no trace $1"; return 1; }
  case "$(tail -n 1 "$1")" in
    "#"[0-9]*) ;;
    *) fail "the trace ends in \"$(tail -n 1 "$1")\", not a stamp" ;;
  esac
}

# Refused: exit code 2, one line on standard error, nothing on the terminal.
SCENARIO=refused
for case in "stormlog|$WORK/missing/t.vcd|LPT_TRACE=$WORK/missing/t.vcd: the trace file cannot be written: No such file or directory" \
            "porttest|/dev/full|LPT_TRACE=/dev/full: the trace file cannot be written: No space left on device" \
            "porttest|$WORK/t.vcd,max=0|LPT_TRACE: 'max=0' is no size: max= takes whole MB from 1 to 1000000" \
            "portcheck|,max=5|LPT_TRACE needs a file name: LPT_TRACE=FILE or LPT_TRACE=FILE,max=MB"; do
  program=${case%%|*}
  rest=${case#*|}
  value=${rest%%|*}
  line=${rest#*|}
  case $program in
    stormlog) binary=$STORMLOG ;;
    porttest) binary=$PORTTEST ;;
    *) binary="$PORTCHECK --port 1" ;;
  esac
  LABEL=$program
  # shellcheck disable=SC2086
  TERM=xterm LPT_BENCH= LPT_DRIVE_C=$WORK LPT_TRACE=$value $binary </dev/null >"$WORK/out" 2>"$WORK/err"
  rc=$?
  [ "$rc" = 2 ] || fail "exit code $rc, expected 2"
  [ "$(cat "$WORK/err")" = "$program: $line" ] || fail "stderr \"$(cat "$WORK/err")\""
  [ -s "$WORK/out" ] && fail "standard output got \"$(head -c 80 "$WORK/out")\""
done
LABEL=

mkdir -p "$WORK/c/Zorodavi"
write_runner <<RUN
export LPT_DRIVE_C="$WORK/c"
export LPT_BENCH="ports=378,plug=board,clock=1999-07-14T15:32:07,control=$WORK/\$name.fifo"
export LPT_TRACE="$WORK/\$name.vcd"
sh -c 'echo \$\$ >"\$1"; exec "\$2"' sh "$WORK/\$name.pid" "$STORMLOG"
RUN

bench_command() {
  timeout 5 sh -c "printf '%s\n' '$1' >'$WORK/$SCENARIO.fifo'" || fail "the bench took no command \"$1\""
}

start() {
  SCENARIO=$1
  mkfifo "$WORK/$SCENARIO.fifo"
  run_in_pane "$SCENARIO"
  wait_for_text "Nur 1 parallele Schnittstelle vorhanden !" || return 1
  keys J Enter
  wait_for_text "Adresse von LPT1 : " || return 1
  keys Enter
  wait_for_text "Blitzereignisse"
}

# One event: the receiver's Error up once, and down with the count 42.
if start event; then
  bench_command "strike 42 50"
  wait_for_text "1999/07/14"
  keys F10
  if wait_for_exit 0 && expect_closed "$WORK/event.vcd"; then
    grep -q '^\$var wire 1 [^ ]* count5 \$end$' "$WORK/event.vcd" || fail "no board scope in the trace"
    error=$(sed -n 's/^\$var wire 1 \([^ ]*\) error \$end$/\1/p' "$WORK/event.vcd")
    [ "$(grep -cxF "1$error" "$WORK/event.vcd")" = 1 ] || fail "the receiver's Error did not rise once"
    sigrok_check "$WORK/event.vcd" 30
  fi
  finish
fi

# Ended by a signal: what the trace had is on disk, closed by a stamp.
if start signal; then
  bench_command "strike 9 50"
  wait_for_text "1999/07/14"
  kill -TERM "$(cat "$WORK/signal.pid")"
  if wait_for_exit 143 && expect_closed "$WORK/signal.vcd"; then
    sigrok_check "$WORK/signal.vcd" 30
  fi
  finish
fi

# The logger unattended: the same trace, ended by TERM after the event.
SCENARIO=service
mkdir -p "$WORK/service/Zorodavi"
mkfifo "$WORK/service.fifo"
LPT_BENCH="clock=1999-07-14T15:32:07,control=$WORK/service.fifo" LPT_TRACE="$WORK/service.vcd" \
  "$STORMLOG" --service --port 1 --folder "$WORK/service/Zorodavi" >"$WORK/service.out" 2>&1 </dev/null &
service=$!
_i=0
until grep -q "logging LPT1" "$WORK/service.out" || [ $_i -ge 100 ]; do sleep 0.1; _i=$((_i + 1)); done
bench_command "strike 42 50"
_i=0
until grep -q "strength 42" "$WORK/service.out" || [ $_i -ge 100 ]; do sleep 0.1; _i=$((_i + 1)); done
kill -TERM "$service"
_i=0
while kill -0 "$service" 2>/dev/null && [ $_i -lt 100 ]; do sleep 0.1; _i=$((_i + 1)); done
if kill -0 "$service" 2>/dev/null; then
  kill -KILL "$service"
  fail "the service did not end on TERM"
fi
wait "$service"
grep -q "strength 42" "$WORK/service.out" || fail "no event logged: $(cat "$WORK/service.out")"
if expect_closed "$WORK/service.vcd"; then
  error=$(sed -n 's/^\$var wire 1 \([^ ]*\) error \$end$/\1/p' "$WORK/service.vcd")
  [ "$(grep -cxF "1$error" "$WORK/service.vcd")" = 1 ] || fail "the receiver's Error did not rise once"
  sigrok_check "$WORK/service.vcd" 30
fi

# The line program: every line of the loopback plug driven and read back.
SCENARIO=portcheck
LPT_BENCH=plug=loopback LPT_TRACE="$WORK/portcheck.vcd" $PORTCHECK --port 1 >"$WORK/out" 2>&1 </dev/null ||
  fail "portcheck: $(cat "$WORK/out")"
if expect_closed "$WORK/portcheck.vcd"; then
  grep -q 'board' "$WORK/portcheck.vcd" && fail "a board scope without a board"
  sigrok_check "$WORK/portcheck.vcd" 100
fi

# A disk that fills under the trace (a small tmpfs, where this may mount
# one): the program runs on untraced and says so once at its end; the file
# ends with the reason, after a whole group.
SCENARIO=full
mkdir -p "$WORK/small"
if mount -t tmpfs -o size=64k tmpfs "$WORK/small" 2>/dev/null; then
  LPT_BENCH=plug=loopback LPT_TRACE="$WORK/small/full.vcd" $PORTCHECK --port 1 --repeat 400 >"$WORK/out" 2>"$WORK/err" </dev/null
  rc=$?
  last=$(tail -n 1 "$WORK/small/full.vcd")
  umount "$WORK/small"
  [ "$rc" = 0 ] || fail "portcheck: $(cat "$WORK/out" "$WORK/err")"
  [ "$(cat "$WORK/err")" = "portcheck: LPT_TRACE=$WORK/small/full.vcd: the trace ended early, it could not be written on (No space left on device); the program ran on untraced" ] ||
    fail "stderr \"$(cat "$WORK/err")\""
  [ "$last" = '$comment the trace ends here: it could not be written on (No space left on device); the program ran on $end' ] ||
    fail "the full trace ends in \"$last\""
  tail -n 1 "$WORK/out" | grep -q '^Verdict: passed (400 passes)$' || fail "the check did not run on: $(tail -n 1 "$WORK/out")"
else
  echo "SKIP [full]: no tmpfs can be mounted here (needs root): the full disk is left out"
fi

e2e_end "trace: refusals, a logger's event on the screen and as a service, a signal's end and portcheck, read back by sigrok-cli"
