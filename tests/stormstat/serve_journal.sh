#!/bin/sh
# stormstat --serve tells the journal what is wrong with the files it
# follows, each once, as --watch does: today's file that is a named pipe,
# then a bad line once the logger's file is there, and a run log that is a
# link to a missing file. The page alone would only say "file not read".
#
# usage: serve_journal.sh PATH_TO_stormstat
set -u
export LC_ALL=C.UTF-8 TZ=UTC0
PROGRAM=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/dayfile.sh
. "$here/../support/dayfile.sh"
# shellcheck source=../support/mqttbroker.sh
. "$here/../support/mqttbroker.sh"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lpt-serve-journal.XXXXXX")
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$WORK"' EXIT
FAILURES=0
fail() {
  echo "FAIL: $*"
  FAILURES=$((FAILURES + 1))
}

new_day_first 30
today="$WORK/$(date +%Y%m%d).GEW"
mkfifo "$today"
ln -s gone.runs "$WORK/stormlog.runs"
"$PROGRAM" --serve 127.0.0.1:0 "$WORK" >"$WORK/out" 2>"$WORK/err" &
server=$!

# wait_for TEXT: up to 10 s for TEXT on the server's standard error.
wait_for() {
  i=0
  while ! grep -qF -- "$1" "$WORK/err" && [ $i -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  grep -qF -- "$1" "$WORK/err" || fail "not said: $1 (said: $(cat "$WORK/err"))"
}

pipe_said="stormstat: $today: not a regular file (a named pipe): not read"
link_said="stormstat: $WORK/stormlog.runs: a link to gone.runs, which is missing: not read"
wait_for "$pipe_said"
wait_for "$link_said"
rm "$today"
{ day_header; printf 'not an event\r\n'; day_line "$(date +%Y/%m/%d)" 0 0 1 0 5; } >"$today"
bad_said="stormstat: $today:2:"
wait_for "$bad_said"
sleep 1.5 # some turns more: nothing is said twice
kill "$server"
wait "$server" || fail "the server did not end cleanly on SIGTERM"
server=
for said in "$pipe_said" "$link_said" "$bad_said"; do
  n=$(grep -cF -- "$said" "$WORK/err")
  [ "$n" -eq 1 ] || fail "said $n times: $said"
done

[ "$FAILURES" -eq 0 ] || exit 1
echo "ok: serve_journal"
