#!/bin/sh
# stormlog --service on a slow disk, as strace makes one: every fsync held
# 20 ms, then 50 ms (an SD card's sync), through a storm of 1200 strikes a
# minute. Every Error pulse of the receiver in the trace must be a line of
# the day file, with its own strength (none carries another's count). Then
# a sync that fails: the program stops at its next file step with error
# 101 and keeps what it wrote.
#
# The logger runs as the unit runs it: SCHED_FIFO priority 1 with a poll
# rest of 500 us, so that a busy machine cannot keep it from its pulses and
# only the disk is judged. Where real-time priority is refused it runs at
# rest 0 without it; a loaded machine then makes it miss a few pulses now
# and then, so after three unclean tries less than a tenth missed passes
# with a note (a logger that waits for a 20 ms sync loses a quarter).
#
# usage: slowdisk_e2e.sh PATH_TO_stormlog [SECONDS]
# Exit 77 (skipped) without strace or python3, or where ptrace is not allowed.
set -u
PROGRAM=$1
SECONDS_PER_RUN=${2:-8}
HERE=$(dirname "$0")
command -v strace >/dev/null 2>&1 || { echo "SKIP: strace is not installed (Debian: strace)"; exit 77; }
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is not installed (Debian: python3)"; exit 77; }
# LeakSanitizer stops a traced program (it cannot run under ptrace); the
# sanitizer run's other tests look for leaks in the logger.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
strace -o /dev/null -e trace=none true 2>/dev/null || { echo "SKIP: strace may not trace here (ptrace refused)"; exit 77; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lpt-slowdisk.XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM
FAILURES=0
if chrt -f 1 true 2>/dev/null; then
  REALTIME="chrt -f 1"
  REST=500
else
  REALTIME=""
  REST=0
  echo "note: real-time priority refused here: the logger runs at rest 0 without it"
fi

# run NAME INJECT SECONDS: the service under strace, ended by SIGTERM.
run() {
  FOLDER="$WORK/$1.d"
  rm -rf "$FOLDER"
  mkdir -p "$FOLDER"
  $REALTIME strace -o /dev/null --seccomp-bpf -f -e trace=fsync -e inject="fsync:$2" \
    timeout -s TERM "$3" env LPT_TRACE="$WORK/$1.vcd" \
    LPT_BENCH=ports=378,clock=2026-12-25T19:03:40,storm=1200,seed=11 \
    "$PROGRAM" --service --port 1 --folder "$FOLDER" --poll-rest "$REST" >"$WORK/$1.out" 2>"$WORK/$1.err" </dev/null
  rc=$?
}

# A busy machine can keep the logger off its core for a millisecond now and
# then, which no disk is to blame for: up to three tries. A logger that
# waits for the sync misses strikes in every one.
for delay in 20000 50000; do
  ok=no
  fewest=""
  for try in 1 2 3; do
    run "delay$delay" "delay_enter=$delay" "$SECONDS_PER_RUN"
    if summary=$(python3 "$HERE/pulses_check.py" "$WORK/delay$delay.vcd" "$FOLDER"/*.GEW); then
      echo "fsync delayed $((delay / 1000)) ms: $summary"
      ok=yes
      break
    fi
    echo "fsync delayed $((delay / 1000)) ms, try $try: $summary"
    # "pulses P lines L ...": the share missing, in per cent.
    share=$(printf '%s\n' "$summary" | awk 'NR == 1 && $2 > 0 { print int(100 * ($2 - $4) / $2) }')
    [ -n "$share" ] && { [ -z "$fewest" ] || [ "$share" -lt "$fewest" ]; } && fewest=$share
  done
  if [ $ok = no ] && [ -z "$REALTIME" ] && [ -n "$fewest" ] && [ "$fewest" -lt 10 ]; then
    echo "note: no clean run on this busy machine without real-time priority; $fewest % missed at best"
    ok=yes
  fi
  [ $ok = yes ] || { echo "FAIL: with fsync delayed $((delay / 1000)) ms pulses were lost or folded"; FAILURES=$((FAILURES + 1)); }
done

# The third sync fails (the first two are the run log's start and its folder).
run eio "error=EIO:when=3+" 20
lines=$(cat "$FOLDER"/*.GEW 2>/dev/null | wc -l)
[ "$rc" = 101 ] || { echo "FAIL: a failed sync gave exit code $rc, not 101: $(cat "$WORK/eio.err")"; FAILURES=$((FAILURES + 1)); }
grep -q "^Runtime error 101 at sync .*stormlog.runs\.\$\|^Runtime error 101 at sync .*\.GEW\.\$" "$WORK/eio.err" ||
  { echo "FAIL: no report of the sync: $(cat "$WORK/eio.err")"; FAILURES=$((FAILURES + 1)); }
logged=$(grep -c ' strength ' "$WORK/eio.out")
[ "$lines" -ge "$logged" ] || { echo "FAIL: $logged events told, $lines lines in the file"; FAILURES=$((FAILURES + 1)); }
grep -q ' end LPT1 378h stop 101$' "$FOLDER/stormlog.runs" ||
  { echo "FAIL: the run log does not end with the stop: $(cat "$FOLDER/stormlog.runs")"; FAILURES=$((FAILURES + 1)); }

[ $FAILURES -eq 0 ] && echo "slow disk: all passed"
[ $FAILURES -eq 0 ]
