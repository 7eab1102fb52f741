#!/bin/sh
# The built portcheck on the bench as scripts and users run it: plain lines
# on standard output with --port (no terminal at all), the exit codes, a
# reader that goes away early, the refusals; then the port dialog in tmux,
# given back to plain lines for the report.
#
# usage: portcheck_e2e.sh PATH_TO_portcheck
set -u
export LC_ALL=C.UTF-8

PROGRAM=$1
SCENARIO=none
# shellcheck source=../e2e/tmux_lib.sh
. "$(dirname "$0")/../e2e/tmux_lib.sh"
e2e_begin portcheck

# run BENCH ARGS...: stdout to $WORK/out, stderr to $WORK/err, code in rc;
# standard input from /dev/null and no terminal anywhere.
run() {
  _bench=$1
  shift
  LPT_BENCH=$_bench "$PROGRAM" "$@" </dev/null >"$WORK/out" 2>"$WORK/err"
  rc=$?
}

expect_rc() {  # code
  [ "$rc" = "$1" ] || fail "exit code $rc, expected $1 (stderr: $(cat "$WORK/err"))"
}

expect_line() {  # text
  grep -qxF -- "$1" "$WORK/out" || { fail "no line \"$1\" in:"; cat "$WORK/out"; }
}

SCENARIO=whole
run "plug=loopback" --port 1
expect_rc 0
expected=$(dirname "$0")/../support/screens/portcheck_loopback.txt
cmp -s "$expected" "$WORK/out" || { fail "report differs:"; diff "$expected" "$WORK/out"; }
[ -s "$WORK/err" ] && fail "stderr: $(cat "$WORK/err")"
# Plain lines: no escape sequence of a terminal.
grep -q "$(printf '\033')" "$WORK/out" && fail "terminal codes in the report"

SCENARIO=faults
run "ports=378,278,plug=loopback:open=D2" --port=2
expect_rc 1
expect_line "Checking LPT2 at 0278h"
expect_line "D2 -> pin 12 Paper end: stuck high"
expect_line "Verdict: FAILED: D2"
run "plug=loopback:short=D1+D2" --port 1
expect_rc 1
expect_line "D1 -> pin 13 Select: shorted to D2"
expect_line "D2 -> pin 12 Paper end: shorted to D1"
run "plug=loopback:low=Busy" --port 1
expect_rc 1
expect_line "D4 -> pin 11 Busy: stuck low"
run "plug=loopback-control:short=Init+SelectIn" --port 1
expect_rc 1
expect_line "Loopback plug: control wiring (pins 2, 1, 14, 16, 17 to 15, 13, 12, 10, 11)"
expect_line "Strobe -> pin 13 Select: passed"
expect_line "Init -> pin 10 Acknowledge: shorted to Select-In"
expect_line "Verdict: FAILED: Init, Select-In"
run "plug=loopback-control" --port 1
expect_rc 0
run "plug=loopback-control:open=D5" --port 1
expect_rc 2
grep -qF "'D5' is no output of the plug" "$WORK/err" || fail "bad control plug fault: $(cat "$WORK/err")"
run "plug=none" --port 1
expect_rc 3
expect_line "Loopback plug: none (no input follows D0..D4); inputs read 7Fh: all floating"
expect_line "Verdict: no loopback plug: only the data register was tested"
run "ports=none" --port 1
expect_rc 4
expect_line "No parallel port installed (the bench lists none)"
expect_line "Verdict: no port: nothing was checked"
# The bench's empty table is what its settings asked for: no word on drivers.
[ ! -s "$WORK/err" ] || fail "stderr on the bench without ports: $(cat "$WORK/err")"

# The interface board on the port, seen from outside through the trace of
# its lines: no plug answers, so the control lines keep the levels they were
# found at (set once at the start, never changed: no Init edge, no Strobe
# pulse; Select-In alone is tried, it only picks a half of a device's byte)
# and the board's latch keeps its line.
SCENARIO=board
LPT_BENCH=plug=board LPT_TRACE="$WORK/board.vcd" "$PROGRAM" --port 1 </dev/null >"$WORK/out" 2>"$WORK/err"
rc=$?
expect_rc 3
awk '$1 == "$var" { name[$4] = $5 }
     /^[01]/ { n = name[substr($0, 2)]; if (n != "") changes[n]++ }
     END { for (n in changes) print n, changes[n] }' "$WORK/board.vcd" >"$WORK/changes"
grep -q "^p17_select_in [2-9]" "$WORK/changes" || fail "Select-In was not tried on the board"
for wire in p01_strobe p14_autofeed p16_init select3 select2 select1 select0 \
  address3 address2 address1 address0 count0; do
  grep -qx "$wire 1" "$WORK/changes" || fail "$wire changed on the board: $(grep "^$wire " "$WORK/changes")"
done
grep -qx "p02_d0 1" "$WORK/changes" && fail "the data lines did not move: no check ran"

# A report that cannot be written has its own code.
SCENARIO=full
LPT_BENCH=plug=loopback "$PROGRAM" --port 1 </dev/null >/dev/full 2>"$WORK/err"
rc=$?
expect_rc 5

# The captured runs of docs/bench.md and the man page are the program's real
# output, byte for byte.
SCENARIO=docs
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
run "ports=378,plug=loopback:open=D2" --port 1
printf '$ echo $?\n%s\n' "$rc" >>"$WORK/out"
sed -n '/^\$ LPT_BENCH=ports=378,plug=loopback:open=D2 build\/portcheck\/portcheck --port 1$/,/^```$/p' \
  "$SOURCE/docs/bench.md" | sed '1d;$d' >"$WORK/readme"
cmp -s "$WORK/readme" "$WORK/out" || { fail "docs/bench.md's captured run differs:"; diff "$WORK/readme" "$WORK/out"; }
sed -n '/^\.SH EXAMPLE$/,/^\.fi$/p' "$SOURCE/man/portcheck.1" | sed -n '/^\$ portcheck/,/^\.fi$/p' |
  sed '1d;$d;s/\\-/-/g' >"$WORK/man"
head -n -2 "$WORK/out" | cmp -s "$WORK/man" - || { fail "the man page's example differs:"; head -n -2 "$WORK/out" | diff "$WORK/man" -; }
run "ports=378,plug=none" --port 1
sed -n '/^Without a plug (`plug=none`/,/^With the control plug/p' "$SOURCE/docs/bench.md" | sed -n '/^```$/,/^```$/p' | sed '1d;$d' >"$WORK/readme"
[ -s "$WORK/readme" ] || fail "no run without a plug found in docs/bench.md"
tail -n "$(wc -l <"$WORK/readme")" "$WORK/out" | cmp -s "$WORK/readme" - ||
  { fail "docs/bench.md's run without a plug differs:"; tail -n 3 "$WORK/out" | diff "$WORK/readme" -; }
run "ports=378,plug=loopback-control:short=Init+SelectIn" --port 1
sed -n '/^With the control plug whose wires from Init/,/^## /p' "$SOURCE/docs/bench.md" | sed -n '/^```$/,/^```$/p' | sed '1d;$d' >"$WORK/readme"
[ -s "$WORK/readme" ] || fail "no run with the control plug found in docs/bench.md"
tail -n "$(wc -l <"$WORK/readme")" "$WORK/out" | cmp -s "$WORK/readme" - ||
  { fail "docs/bench.md's run with the control plug differs:"; tail -n 9 "$WORK/out" | diff "$WORK/readme" -; }

# A reader that takes one line and goes: the program still ends by itself,
# not by SIGPIPE: with its verdict's code where the pipe took every line
# before the reader left, else with the code of a lost report.
SCENARIO=pipe
LPT_BENCH=plug=loopback:open=D0 sh -c "\"$PROGRAM\" --port 1; echo \$? >\"$WORK/pipe.rc\"" </dev/null | head -1 >"$WORK/out"
case $(cat "$WORK/pipe.rc") in
  1 | 5) ;;
  *) fail "exit code $(cat "$WORK/pipe.rc") behind a closed pipe, expected 1 or 5" ;;
esac
[ "$(cat "$WORK/out")" = "Checking LPT1 at 0378h" ] || fail "first line: $(cat "$WORK/out")"

SCENARIO=refusals
for args in "--port 0" "--port 4" "--port x" "--port" "--port 1 --port 1" "--frobnicate" \
  "--port 1 --repeat" "--port 1 --repeat x" "--port 1 --repeat -1" "--port 1 --repeat 1000000001" \
  "--port 1 --repeat 2 --repeat 2"; do
  # shellcheck disable=SC2086
  run "plug=loopback" $args
  LABEL=$args expect_rc 2
  [ -s "$WORK/out" ] && LABEL=$args fail "stdout: $(cat "$WORK/out")"
  grep -q "^portcheck: " "$WORK/err" || LABEL=$args fail "no message: $(cat "$WORK/err")"
done
run "ports=378,0" --port 2
expect_rc 2
grep -qF "LPT2 has no address" "$WORK/err" || fail "empty entry: $(cat "$WORK/err")"
run "ports=378" --port 3
expect_rc 2
grep -qF "there is no LPT3" "$WORK/err" || fail "missing port: $(cat "$WORK/err")"
run "plug=loopback"
expect_rc 2
grep -qF "the port dialog needs a terminal: name the port with --port N" "$WORK/err" ||
  fail "no terminal: $(cat "$WORK/err")"
run "plug=printer" --port 1
expect_rc 2
run "plug=loopback" --version
expect_rc 0
grep -qx "portcheck [0-9][0-9.]*" "$WORK/out" || fail "--version printed: $(cat "$WORK/out")"
run "plug=loopback" --help
expect_rc 0
grep -qF -- "--port N" "$WORK/out" || fail "--help does not show --port"
grep -qF "plug=loopback:FAULT" "$WORK/out" || fail "--help does not show the plug faults"

# The dialog on the terminal, then the report as plain lines below it.
E2E_STTY=1
write_runner <<RUN
LPT_BENCH=ports=378,278,plug=loopback:short=D3+D4 "$PROGRAM" 2>"$WORK/\$name.err"
RUN
SCENARIO=dialog
run_in_pane "$SCENARIO"
wait_for_text "Bitte wählen Sie"
keys Enter
wait_for_exit 1
wait_for_text "Verdict: FAILED: D3, D4"
screen | grep -qxF "Checking LPT2 at 0278h" || fail "LPT2 (offered last) was not checked"
screen | grep -qF "Bitte wählen" && fail "the dialog stayed on the screen"
[ -s "$WORK/$SCENARIO.err" ] && fail "stderr: $(cat "$WORK/$SCENARIO.err")"
finish

# Ctrl-C at the dialog: the program ends by the signal, terminal given back.
# The runner's shell catches the signal (its child starts with the default)
# and lives on to record the code.
write_runner <<RUN
trap : INT
LPT_BENCH=ports=378,278,plug=loopback "$PROGRAM" 2>"$WORK/\$name.err"
RUN
SCENARIO=interrupt
run_in_pane "$SCENARIO"
wait_for_text "Bitte wählen Sie"
keys C-c
wait_for_exit 130
finish

# --repeat 0 on a terminal: a progress line in place until Ctrl-C, then the
# tally, the port back and a verdict, with the verdict's code; no progress
# line in the report of a run that is not on a terminal.
write_runner <<RUN
trap : INT
LPT_BENCH=plug=loopback:low=Ack "$PROGRAM" --port 1 --repeat 0 2>"$WORK/\$name.err"
RUN
SCENARIO=repeat
run_in_pane "$SCENARIO"
wait_for_text "failed (Ctrl-C ends)"
keys C-c
wait_for_exit 1
wait_for_text "Verdict: FAILED: D3 ("
screen | grep -q "^Repeated: [0-9]* passes, [0-9]* failed, stopped on request$" || fail "no tally: $(screen)"
screen | grep -q "^D3 -> pin 10 Acknowledge: failed [0-9]* of [0-9]*: stuck low [0-9]*$" || fail "no tally for D3: $(screen)"
screen | grep -qF "Ctrl-C ends" && fail "the progress line stayed on the screen"
[ -s "$WORK/$SCENARIO.err" ] && fail "stderr: $(cat "$WORK/$SCENARIO.err")"
finish
SCENARIO=repeat-plain
run "plug=loopback" --port 1 --repeat 20
expect_rc 0
expect_line "Repeated: 20 passes, 0 failed"
expect_line "Verdict: passed (20 passes)"
grep -q "Pass " "$WORK/out" && fail "a progress line in a report that is no terminal"

# A terminal that cannot show the dialog: refused in one line, nothing run.
write_runner <<RUN
TERM=dumb LPT_BENCH=plug=loopback "$PROGRAM" 2>"$WORK/\$name.err"
RUN
SCENARIO=dumb
run_in_pane "$SCENARIO"
wait_for_exit 14
grep -qF "portcheck: TERM=dumb cannot place the cursor" "$WORK/$SCENARIO.err" || fail "stderr: $(cat "$WORK/$SCENARIO.err")"
screen | grep -qF "Checking" && fail "a check ran"
finish

e2e_end "portcheck end to end: all scenarios passed"
