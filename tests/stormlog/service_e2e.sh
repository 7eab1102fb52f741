#!/bin/sh
# stormlog --service as a service manager runs it: no terminal, lines on
# standard output and standard error, the day file and the run log on disk,
# ended by signals.
#
# usage: service_e2e.sh PATH_TO_stormlog
set -u
PROGRAM=$1
# shellcheck source=../support/dayfile.sh
. "$(dirname "$0")/../support/dayfile.sh"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lpt-service.XXXXXX")
PID=""
FAILURES=0
cleanup() {
  [ -n "$PID" ] && kill -KILL "$PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

fail() {
  echo "FAIL [$SCENARIO]: $*"
  FAILURES=$((FAILURES + 1))
}

# run scenario args...: bounded, exit code into $rc, output into files.
run() {
  SCENARIO=$1
  shift
  timeout 20 "$PROGRAM" "$@" >"$WORK/$SCENARIO.out" 2>"$WORK/$SCENARIO.err" </dev/null
  rc=$?
}

expect_refusal() {  # exit-code words-of-the-error-line
  [ "$rc" = "$1" ] || fail "exit code $rc, expected $1"
  [ "$(wc -l <"$WORK/$SCENARIO.err")" -eq 1 ] || fail "not one error line: $(cat "$WORK/$SCENARIO.err")"
  grep -qF -- "$2" "$WORK/$SCENARIO.err" || fail "no \"$2\" in: $(cat "$WORK/$SCENARIO.err")"
  [ -s "$WORK/$SCENARIO.out" ] && fail "standard output got: $(cat "$WORK/$SCENARIO.out")"
  return 0
}

# Starts the service in the background on the bench ($1: scenario, $2:
# bench settings beyond the fixed ones), its folder made fresh.
start() {
  SCENARIO=$1
  FOLDER="$WORK/$SCENARIO.d"
  mkdir -p "$FOLDER"
  # A shell starts background jobs with SIGINT ignored; a service manager
  # does not.
  LPT_BENCH="ports=378,clock=2026-12-25T19:03:40${2:+,$2}" env --default-signal=INT "$PROGRAM" --service --port 1 --folder "$FOLDER" \
    >"$WORK/$SCENARIO.out" 2>"$WORK/$SCENARIO.err" </dev/null &
  PID=$!
}

wait_for_line() {  # file pattern [tenths]
  _i=0
  until grep -q "$2" "$1" 2>/dev/null; do
    _i=$((_i + 1))
    [ $_i -le "${3:-100}" ] || { fail "no line \"$2\" in $1: $(cat "$1")"; return 1; }
    sleep 0.1
  done
}

stop() {  # signal: sends it, waits for the end (bounded), exit code into $rc
  kill -"$1" "$PID"
  _i=0
  while kill -0 "$PID" 2>/dev/null && [ $_i -lt 100 ]; do sleep 0.1; _i=$((_i + 1)); done
  if kill -0 "$PID" 2>/dev/null; then
    fail "still running 10 s after SIG$1"
    kill -KILL "$PID"
  fi
  wait "$PID"
  rc=$?
  PID=""
}

# ---- refusals: one line on standard error, the exit code, nothing else ----
run noport --service
expect_refusal 2 "--service needs --port N"
run badport --service --port 4
expect_refusal 2 "use 1, 2 or 3"
run badrest --service --port 1 --poll-rest 12us
expect_refusal 2 "--poll-rest: use whole microseconds"
run toolong --service --port 1 --poll-rest 1000001
expect_refusal 2 "--poll-rest: use whole microseconds"
run unknown --service --port 1 --colour
expect_refusal 2 "unknown argument '--colour'"
LPT_BENCH=ports=378 run notlisted --service --port 2
expect_refusal 2 "there is no LPT2 (1 port listed)"
LPT_BENCH=ports=378 run nofolder --service --port 1 --folder "$WORK/missing"
expect_refusal 3 "the folder $WORK/missing does not exist"
[ -e "$WORK/missing" ] && fail "the folder was made"
LPT_BENCH=ports=378,plug=toaster run badbench --service --port 1 --folder "$WORK"
expect_refusal 2 "plug"
run help --help
[ "$rc" = 0 ] && grep -q -- "--service --port N" "$WORK/help.out" || fail "--help names no service mode"

# ---- a storm ended by SIGTERM: every reported event is in the file ----
start storm "storm=900,seed=3"
if wait_for_line "$WORK/storm.out" "^stormlog: logging LPT1 (378h, bench) into $FOLDER; poll rest 0 us; scheduling other; "; then
  _i=0
  while [ "$(grep -c ' strength ' "$WORK/storm.out")" -lt 20 ] && [ $_i -lt 100 ]; do sleep 0.1; _i=$((_i + 1)); done
  stop TERM
  [ "$rc" = 0 ] || fail "exit code $rc after SIGTERM"
  events=$(grep -c ' strength ' "$WORK/storm.out")
  [ "$events" -ge 20 ] || fail "only $events events in the storm"
  log="$FOLDER/20261225.GEW"
  # Whole lines only, CR LF each, the header first.
  [ "$(head -1 "$log")" = "$DAY_HEADER_TEXT$(printf '\r')" ] || fail "header: $(head -1 "$log")"
  bad=$(sed 1d "$log" | grep -cvE '^2026/12/25 @ 19:0[34]:[0-5][0-9]:[0-9]{3} +19\.[0-9]{6}  =  [0-9]{1,3}'"$(printf '\r')"'$')
  [ "$bad" = 0 ] || fail "$bad file lines not whole"
  [ "$(tail -c 2 "$log" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "the file does not end with CR LF"
  # Each stdout event as the file has it, in order, and no more.
  sed -n 's/^2026-12-25T\(..:..:..\)\.\(...\) strength \([0-9]*\) waits [0-9]*$/\1:\2 \3/p' "$WORK/storm.out" >"$WORK/said"
  sed 1d "$log" | tr -d '\r' | sed 's/^2026\/12\/25 @ \([^ ]*\) .*=  \([0-9]*\)$/\1 \2/' >"$WORK/filed"
  [ "$(wc -l <"$WORK/said")" = "$events" ] || fail "event lines of another form: $(grep -v '^stormlog' "$WORK/storm.out" | head -3)"
  cmp -s "$WORK/said" "$WORK/filed" || fail "standard output and the file differ: $(diff "$WORK/said" "$WORK/filed" | head -5)"
  tail -1 "$WORK/storm.out" | grep -qx "stormlog: ended by signal TERM, $events events logged" ||
    fail "last line: $(tail -1 "$WORK/storm.out")"
  grep -q "$(printf '\033')" "$WORK/storm.out" "$WORK/storm.err" && fail "terminal control codes in the output"
  [ -s "$WORK/storm.err" ] && fail "error lines in a plain storm: $(cat "$WORK/storm.err")"
  # A strike that came and went during a file step or while the poll was
  # held up (a loaded machine makes both long) is logged as its own event
  # and said in the run log.
  runs=$(cut -d' ' -f2- "$FOLDER/stormlog.runs" | grep -vxE 'missed LPT1 378h [0-9]* (write|late)')
  [ "$runs" = "$(printf 'start LPT1 378h bench\nend LPT1 378h signal TERM')" ] || fail "run log: $runs"
fi

# ---- SIGINT and SIGHUP end it as cleanly ----
for sig in INT HUP; do
  start "sig$sig" ""
  if wait_for_line "$WORK/sig$sig.out" "^stormlog: logging"; then
    stop "$sig"
    [ "$rc" = 0 ] || fail "exit code $rc after SIG$sig"
    tail -1 "$FOLDER/stormlog.runs" | grep -q " end LPT1 378h signal $sig$" || fail "run log: $(cat "$FOLDER/stormlog.runs")"
    tail -1 "$WORK/sig$sig.out" | grep -qx "stormlog: ended by signal $sig, 0 events logged" ||
      fail "last line: $(tail -1 "$WORK/sig$sig.out")"
  fi
done

# ---- a line held high: told on standard error once, and once when it falls ----
mkfifo "$WORK/held.fifo"
start held "control=$WORK/held.fifo"
if wait_for_line "$WORK/held.out" "^stormlog: logging"; then
  exec 3>"$WORK/held.fifo"
  echo "error high" >&3
  wait_for_line "$WORK/held.err" "^Error line held high since 2026-12-25T19:03:4" 50
  sleep 0.5
  echo "error low" >&3
  wait_for_line "$WORK/held.err" "^Error line low again at 2026-12-25T19:03:4.\.[0-9]*, held high since 2026-12-25T" 50
  echo "strike 5 50" >&3
  wait_for_line "$WORK/held.out" " strength 5 waits " 50
  exec 3>&-
  stop TERM
  [ "$(wc -l <"$WORK/held.err")" = 2 ] || fail "not two error lines: $(cat "$WORK/held.err")"
  [ "$(sed 1d "$FOLDER/20261225.GEW" | wc -l)" = 1 ] || fail "the held line was logged: $(cat "$FOLDER/20261225.GEW")"
fi

# ---- under systemd: each line into the journal's stream with its priority ----
# Standard output and standard error share one stream, which JOURNAL_STREAM
# names by device and inode, as systemd does.
SCENARIO=journal
journal=$WORK/journal.log
: >"$journal"
stream=$(stat -c '%d:%i' "$journal")
JOURNAL_STREAM=$stream LPT_BENCH=ports=378 timeout 20 "$PROGRAM" --service --port 4 >>"$journal" 2>&1 </dev/null
grep -q "^<3>stormlog: --port: use 1, 2 or 3 (LPT1..LPT3), not '4'" "$journal" ||
  fail "a bad argument is no error: $(cat "$journal")"
JOURNAL_STREAM=$stream LPT_BENCH=ports=378 timeout 20 "$PROGRAM" --service --port 1 --folder "$WORK/missing" \
  >>"$journal" 2>&1 </dev/null
grep -q "^<3>stormlog: the folder $WORK/missing does not exist" "$journal" || fail "a missing folder is no error: $(cat "$journal")"
mkfifo "$WORK/journal.fifo"
mkdir -p "$WORK/journal.d"
JOURNAL_STREAM=$stream LPT_BENCH="ports=378,clock=2026-12-25T19:03:40,control=$WORK/journal.fifo" \
  env --default-signal=INT "$PROGRAM" --service --port 1 --folder "$WORK/journal.d" >>"$journal" 2>&1 </dev/null &
PID=$!
if wait_for_line "$journal" "^stormlog: logging"; then
  exec 3>"$WORK/journal.fifo"
  echo "error high" >&3
  # The bench's clock runs on from 19:03:40, however long a loaded machine
  # takes; the strike lasts long enough to be seen there too.
  wait_for_line "$journal" "^<4>Error line held high since 2026-12-25T19:0[3-9]:" 50
  echo "error low" >&3
  wait_for_line "$journal" "^<5>Error line low again at " 50
  echo "strike 5 50" >&3
  wait_for_line "$journal" "^<6>2026-12-25T19:0[3-9]:[0-9][0-9]\.[0-9]* strength 5 waits " 50
  exec 3>&-
  stop TERM
fi
# Away from the journal's stream, no line has a prefix.
grep -q "^<" "$WORK/held.err" "$WORK/held.out" && fail "a prefix off the journal: $(cat "$WORK/held.err")"

# ---- a runtime stop: the report line on standard error, its exit code ----
mkfifo "$WORK/stop.fifo"
start stop "control=$WORK/stop.fifo"
if wait_for_line "$WORK/stop.out" "^stormlog: logging"; then
  mkdir "$FOLDER/20261225.GEW"  # the day's file cannot be made
  echo "strike 9 50" >"$WORK/stop.fifo"
  _i=0
  while kill -0 "$PID" 2>/dev/null && [ $_i -lt 100 ]; do sleep 0.1; _i=$((_i + 1)); done
  wait "$PID"
  rc=$?
  PID=""
  [ "$rc" = 5 ] || fail "exit code $rc, expected 5"
  grep -qx "Runtime error 5 at create $FOLDER/20261225.GEW." "$WORK/stop.err" || fail "report: $(cat "$WORK/stop.err")"
  tail -1 "$WORK/stop.out" | grep -qx "stormlog: ended by exit code 5, 0 events logged" ||
    fail "last line: $(tail -1 "$WORK/stop.out")"
  tail -1 "$FOLDER/stormlog.runs" | grep -q " end LPT1 378h stop 5$" || fail "run log: $(cat "$FOLDER/stormlog.runs")"
fi

if [ "$FAILURES" -ne 0 ]; then
  echo "$FAILURES failure(s)"
  exit 1
fi
echo "stormlog --service end to end: all scenarios passed"
