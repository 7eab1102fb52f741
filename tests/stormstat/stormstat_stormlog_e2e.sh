#!/bin/sh
# The logger on the bench with a storm for a few seconds, then stormstat on
# what it wrote: exactly as many events as the files have event lines, in
# the table, the CSV and the day view, and not one line skipped.
#
# usage: stormstat_stormlog_e2e.sh PATH_TO_stormlog PATH_TO_stormstat
set -u
export LC_ALL=C.UTF-8
STORMLOG=$1
STORMSTAT=$2
. "$(dirname "$0")/../e2e/tmux_lib.sh"
E2E_WHAT=logger
e2e_begin stormstat-stormlog

# About ten events a second.
write_runner <<RUN
export LPT_DRIVE_C="$WORK/c" LPT_BENCH="ports=378,plug=board,storm=600,seed=13"
"$STORMLOG" 2>"$WORK/bench.log"
RUN

SCENARIO=storm
mkdir -p "$WORK/c/Zorodavi"
if run_in_pane storm; then
  if wait_for_text "Nur 1 parallele Schnittstelle vorhanden !"; then
    keys J Enter
    wait_for_text "Adresse von LPT1 : " && keys Enter
    wait_for_text "Blitzereignisse"
    sleep 4
    keys F10
    wait_for_exit 0
  fi
  finish
fi

folder="$WORK/c/Zorodavi"
# Event lines: every line but each file's header.
lines=0
for f in "$folder"/*.GEW; do
  [ -f "$f" ] || continue
  lines=$((lines + $(wc -l <"$f") - 1))
done
[ "$lines" -ge 10 ] || fail "the storm made only $lines events"

"$STORMSTAT" "$folder" >"$WORK/table" 2>"$WORK/table.err"
code=$?
[ "$code" = 0 ] || fail "table: exit code $code: $(cat "$WORK/table.err")"
days=$(grep -cE '^[0-9]{4}-[0-9]{2}-[0-9]{2} ' "$WORK/table")
if [ "$days" -eq 1 ]; then
  total=$(awk '$1 ~ /^[0-9]+-[0-9]+-[0-9]+$/ { print $2 }' "$WORK/table")
else
  total=$(awk '$2 == "days" && $3 ~ /^[0-9]+$/ { print $3 }' "$WORK/table")
fi
[ "$total" = "$lines" ] || fail "the table counts $total events, the files hold $lines: $(cat "$WORK/table")"

"$STORMSTAT" --csv "$folder" >"$WORK/csv" 2>"$WORK/csv.err" || fail "csv: $(cat "$WORK/csv.err")"
[ $(($(wc -l <"$WORK/csv") - 1)) = "$lines" ] || fail "the CSV has $(($(wc -l <"$WORK/csv") - 1)) rows for $lines events"

# The day view of each day counts that day's file.
for f in "$folder"/*.GEW; do
  [ -f "$f" ] || continue
  name=$(basename "$f" .GEW)
  day=$(echo "$name" | sed 's/\(....\)\(..\)\(..\)/\1-\2-\3/')
  "$STORMSTAT" --day "$day" "$folder" >"$WORK/day" 2>"$WORK/day.err" || fail "--day $day: $(cat "$WORK/day.err")"
  expected="$day: $(($(wc -l <"$f") - 1)) events"
  head -n 1 "$WORK/day" | grep -qF "$expected" || fail "--day: \"$(head -n 1 "$WORK/day")\", expected \"$expected\""
  hours=$(awk 'NR > 3 && NR <= 27 { sum += $2 } END { print sum }' "$WORK/day")
  [ "$hours" = $(($(wc -l <"$f") - 1)) ] || fail "--day: the hours add up to $hours"
done

e2e_end "stormlog then stormstat: $lines events logged, $lines counted"
