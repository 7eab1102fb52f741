#!/bin/sh
# The live view in tmux while this script plays the logger: the day's file
# made after the start, lines appended (one in two writes, one bad), the
# view redrawn, no CPU used while nothing happens, midnight passing, the
# clock going forward and back an hour for summer time while the view runs,
# and q and Ctrl-C ending it with the terminal as it was.
#
# usage: stormstat_follow_e2e.sh PATH_TO_stormstat
set -u
export LC_ALL=C.UTF-8
PROGRAM=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/dayfile.sh
. "$here/../support/dayfile.sh"
. "$here/../e2e/tmux_lib.sh"
E2E_STTY=1
E2E_WHAT="live view"
e2e_begin stormstat-follow

# The view's pid goes to NAME.pid (the shell in between makes way for it
# with exec); a child that died of SIGINT ends a shell without a trap.
write_runner <<RUN
mkdir -p "$WORK/\$name.d"
[ -f "$WORK/\$name.tz" ] && export TZ="\$(cat "$WORK/\$name.tz")"
trap : INT
sh -c 'echo \$\$ >"\$0"; exec "\$1" --follow "\$2"' "$WORK/\$name.pid" "$PROGRAM" "$WORK/\$name.d" \\
  2>"$WORK/\$name.err"
RUN

# The lines appended carry the time of a few seconds ago; close to midnight
# they could fall into the day before, so wait for the new day first.
seconds_of_day() { echo $(( $(date +%s) - $(date -d "$(date +%Y-%m-%d)" +%s) )); }
s=$(seconds_of_day)
if [ "$s" -lt 15 ] || [ "$s" -gt 86370 ]; then sleep 45; fi

# One event line of now minus $1 seconds.
line_ago() {
  at=$(( $(date +%s) - $1 ))
  day_line "$(date -d "@$at" +%Y/%m/%d)" "$(date -d "@$at" +%-H)" "$(date -d "@$at" +%-M)" \
    "$(date -d "@$at" +%-S)" 0 "$2"
}

# CPU ticks (user + system) the view used so far.
cpu_ticks() {
  pid=$(cat "$WORK/$SCENARIO.pid" 2>/dev/null)
  [ -n "$pid" ] && awk '{ print $14 + $15 }' "/proc/$pid/stat"
}

SCENARIO=quit
if run_in_pane quit; then
  file="$WORK/quit.d/$(date +%Y%m%d).GEW"
  if wait_for_text "stormstat: waiting for"; then
    wait_for_text "quiet"
    { day_header; line_ago 3 5; line_ago 2 127; } >"$file"
    wait_for_text "last minute 2 "
    wait_for_text "today 2"
    wait_for_text "all clear in 29:5"
    row 1 | grep -qF "quit.d/$(basename "$file")" || fail "the title names no file: $(row 1)"
    # A line in two writes counts once it is whole.
    line=$(line_ago 1 64)
    printf %s "$line" | head -c 20 >>"$file"
    sleep 1
    screen | grep -qF "today 2" || fail "a half line was counted"
    printf '%s\n' "$(printf %s "$line" | tail -c +21)" >>"$file"
    wait_for_text "today 3"
    wait_for_text " 64"
    printf '1999/07/14 @ 15:32\r\n' >>"$file"
    wait_for_text "1 bad line skipped"
    wait_for_text "quit.d/$(basename "$file"):5: line cut short after 18 characters"
    # Idle for three seconds (the clock still ticks): next to no CPU.
    before=$(cpu_ticks)
    sleep 3
    after=$(cpu_ticks)
    if [ -n "$before" ] && [ -n "$after" ]; then
      [ $((after - before)) -le 30 ] || fail "the idle view used $((after - before)) CPU ticks in 3 s"
    else
      fail "no process to measure"
    fi
    keys q
    wait_for_exit 1  # a line was skipped
    wait_for_gone "strikes per minute"
    grep -qF "$file:5: line cut short after 18 characters" "$WORK/quit.err" ||
      fail "the bad line was not reported on stderr at the end"
  fi
  finish
fi

SCENARIO=interrupt
if run_in_pane interrupt; then
  if wait_for_text "stormstat: waiting for"; then
    keys C-c
    wait_for_exit 130
    wait_for_gone "strikes per minute"
  fi
  finish
fi

# A change of summer time at 12:00 local, in a zone of the test's making, a
# few seconds after the start, with a strike just before it. Forward: the
# clock jumps to 13:00 and the strike stays seconds ago (no early all
# clear). Back: the clock steps to 11:00 and the view goes on ticking.
# zone_changing_at DIRECTION SECONDS: the TZ whose change falls then.
zone_changing_at() {
  change=$2
  if [ "$1" = forward ]; then local_at_change=43200; else local_at_change=39600; fi
  offset=$(( ((local_at_change - change % 86400) % 86400 + 86400) % 86400 ))
  [ $offset -ge 43200 ] && offset=$((offset - 86400))
  if [ $offset -ge 0 ]; then sign=-; else sign=; offset=$((-offset)); fi
  std=$(printf 'LPT%s%d:%02d:%02d' "$sign" $((offset / 3600)) $((offset % 3600 / 60)) $((offset % 60)))
  today=$(( $(TZ=$std date -d "@$change" +%-j) - 1 ))
  other=$(( (today + 180) % 365 ))
  if [ "$1" = forward ]; then
    echo "${std}LPD,$today/12:00:00,$other/12:00:00"
  else
    echo "${std}LPD,$other/12:00:00,$today/12:00:00"
  fi
}
for direction in forward back; do
  attempt=1
  while [ $attempt -le 3 ]; do
    SCENARIO=$direction$attempt
    change=$(( $(date -u +%s) + 15 ))
    export TZ="$(zone_changing_at $direction $change)"
    echo "$TZ" >"$WORK/$SCENARIO.tz"
    again=0
    if run_in_pane "$SCENARIO"; then
      if wait_for_text "stormstat: waiting for"; then
        if [ $(( change - $(date -u +%s) )) -ge 4 ]; then
          { day_header; line_ago 0 77; } >"$WORK/$SCENARIO.d/$(date +%Y%m%d).GEW"
          wait_for_text "today 1"
          if [ $direction = forward ]; then
            wait_for_text " 13:00:"
            wait_for_text "last hour 1 "
            screen | grep -qF "all clear in 29:" ||
              fail "after the clock went forward, the strike of seconds ago is not: $(row 12)"
          else
            wait_for_text " 11:00:0"
            first=$(row 1)
            sleep 2
            [ "$(row 1)" != "$first" ] || fail "the view stopped ticking after the clock went back: $first"
            wait_for_text "last hour 1 "
            screen | grep -qF "all clear in 29:" ||
              fail "after the clock went back, the strike of seconds ago is not: $(row 12)"
          fi
        else
          again=1
        fi
        keys q
        wait_for_exit 0
      fi
      finish
    fi
    unset TZ
    [ "$again" = 1 ] || break
    attempt=$((attempt + 1))
  done
  [ "$again" = 0 ] || fail "the clock changed before the view had started, three times"
done

# Midnight in a time zone of the test's making, a few seconds after the
# start: the view takes the next day's file (made later) and keeps the old
# day's strike in the last hour. A start so slow that midnight came first
# is tried again, with a midnight of its own.
attempt=1
while [ $attempt -le 3 ]; do
  SCENARIO=midnight$attempt
  now=$(date -u +%s)
  offset=$(( (86400 - 14 - now % 86400) % 86400 ))
  export TZ="$(printf 'LPT-%d:%02d:%02d' $((offset / 3600)) $((offset % 3600 / 60)) $((offset % 60)))"
  echo "$TZ" >"$WORK/$SCENARIO.tz"
  again=0
  if run_in_pane "$SCENARIO"; then
    folder="$WORK/$SCENARIO.d"
    old_day=$(date +%Y%m%d)
    new_day=$(date -d "@$((now + 86400))" +%Y%m%d)
    if wait_for_text "$SCENARIO.d/$old_day.GEW"; then
      if [ "$(seconds_of_day)" -lt 86397 ] && [ "$(date +%Y%m%d)" = "$old_day" ]; then
        { day_header; line_ago 0 77; } >"$folder/$old_day.GEW"
        wait_for_text "today 1"
        wait_for_text "$SCENARIO.d/$new_day.GEW"
        row 1 | grep -qF "waiting for" || fail "the next day's file, not made yet, is not waited for: $(row 1)"
        wait_for_text "last hour 1 "
        wait_for_text "today 0"
        { day_header; line_ago 0 99; } >"$folder/$new_day.GEW"
        wait_for_gone "waiting for"
        wait_for_text "last hour 2 "
        wait_for_text "today 1"
      else
        again=1
      fi
      keys q
      wait_for_exit 0
    fi
    finish
  fi
  unset TZ
  [ "$again" = 1 ] || break
  attempt=$((attempt + 1))
done
[ "$again" = 0 ] || fail "midnight came before the view had started, three times"

e2e_end "stormstat --follow end to end: all scenarios passed"
