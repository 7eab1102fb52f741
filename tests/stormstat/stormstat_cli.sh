#!/bin/sh
# The built program as a user runs it: help, exit codes and their messages,
# the default folder, the libraries opened only when needed, and the chart
# rendered to a picture whose pixels are checked (bars, points, white space).
#
# usage: stormstat_cli.sh PATH_TO_stormstat
set -u
export LC_ALL=C.UTF-8
PROGRAM=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/dayfile.sh
. "$here/../support/dayfile.sh"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lpt-stormstat-cli.XXXXXX")
trap 'rm -rf "$WORK"' EXIT INT TERM
FAILURES=0
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }

# run EXPECTED-CODE ARGS...: output in $WORK/out and $WORK/err.
run() {
  expected=$1
  shift
  "$PROGRAM" "$@" >"$WORK/out" 2>"$WORK/err"
  code=$?
  [ "$code" = "$expected" ] || fail "stormstat $*: exit code $code, expected $expected ($(cat "$WORK/err"))"
}
expect_err() { grep -qF -- "$1" "$WORK/err" || fail "no \"$1\" on stderr: $(cat "$WORK/err")"; }
expect_out() { grep -qF -- "$1" "$WORK/out" || fail "no \"$1\" on stdout: $(head -c 400 "$WORK/out")"; }

mkdir -p "$WORK/c/Zorodavi"
day="$WORK/c/Zorodavi/20000229.GEW"
{
  day_header
  i=0
  while [ $i -lt 40 ]; do day_line 2000/02/29 12 0 $((i % 60)) 0 $((i % 2 ? 127 : 64)); i=$((i + 1)); done
  day_line 2000/02/29 18 0 0 0 100
} >"$day"

run 0 --help
expect_out "Usage: stormstat"
awk 'length > 80 { exit 1 }' "$WORK/out" || fail "--help has a line over 80 columns"
run 0 --version
expect_out "stormstat "
run 2 --bogus
expect_err "stormstat: unknown option --bogus"
expect_err "Try 'stormstat --help'."
run 2 "$WORK/missing"
expect_err "stormstat: $WORK/missing: No such file or directory"
[ "$(wc -l <"$WORK/err")" -eq 1 ] || fail "a missing path gave more than one message"
LPT_DRIVE_C="$WORK/c" run 0
expect_out "2000-02-29       41 12:00 18:00  127  95.6 12:00    40"
# A report that cannot be written says why, each output the same way.
if [ -w /dev/full ]; then
  for output in "" --csv --storms "--svg -"; do
    # shellcheck disable=SC2086 # the output's option and its word
    "$PROGRAM" $output "$day" >/dev/full 2>"$WORK/err"
    code=$?
    [ "$code" = 2 ] || fail "stormstat $output >/dev/full: exit code $code, expected 2"
    expect_err "stormstat: standard output: No space left on device"
  done
fi
HOME="$WORK" LPT_DRIVE_C= run 2
expect_err "$WORK/Zorodavi: No such file or directory"
HOME= LPT_DRIVE_C= run 2
expect_err "neither LPT_DRIVE_C nor HOME is set"
if [ "$(id -u)" != 0 ]; then
  cp "$day" "$WORK/locked.GEW" && chmod 000 "$WORK/locked.GEW"
  run 2 "$WORK/locked.GEW"
  expect_err "$WORK/locked.GEW: Permission denied"
fi
# One day file from standard input, a pipe that cannot be read twice:
# dated by its events, read as a file of its own.
cat "$day" | "$PROGRAM" - >"$WORK/out" 2>"$WORK/err" || fail "stormstat - from a pipe: exit code $?"
expect_out "2000-02-29       41 12:00 18:00  127  95.6 12:00    40"
[ -s "$WORK/err" ] && fail "stormstat - from a pipe said: $(cat "$WORK/err")"
cat "$day" | "$PROGRAM" --storms - >"$WORK/out" 2>"$WORK/err" || fail "stormstat --storms - from a pipe: exit code $?"
expect_out "12:00"
printf '' | "$PROGRAM" - >"$WORK/out" 2>"$WORK/err" && fail "stormstat - of nothing: exit code 0"
expect_err "stormstat: -: not a day file"
printf 'no line end' >>"$WORK/c/Zorodavi/20000229.GEW"
run 1 "$WORK/c/Zorodavi"
grep -v '^stormstat: ' "$WORK/err" && fail "a message without the program's name"
expect_err "$day:43: last line has no line end (cut off?)"
expect_out "2000-02-29       41 "
# The chart is never written over a day file.
before=$(cksum <"$day")
run 2 --svg "$day" "$WORK/c/Zorodavi"
expect_err "a day file's name: the chart is not written there"
[ "$(cksum <"$day")" = "$before" ] || fail "the day file was changed"

mkdir "$WORK/empty"
run 0 --svg "$WORK/empty.svg" "$WORK/empty"
expect_err "stormstat: no day files in $WORK/empty: no chart written"
[ -e "$WORK/empty.svg" ] && fail "a chart of no days was written"
run 0 --svg "$WORK/july.svg" --from 2001-07-01 --to 2001-07-31 "$WORK/empty"
grep -qF "<title>Lightning 2001-07-01 to 2001-07-31: 0 events</title>" "$WORK/july.svg" ||
  fail "the chart of an empty month has no title of its own"

# check_chart NAME [X,Y=COLOUR]...: $WORK/NAME.svg is well-formed XML and,
# where rsvg-convert is installed, rendered has those colours at those pixels.
check_chart() {
  name=$1
  shift
  python3 -c 'import sys, xml.etree.ElementTree as t; t.parse(sys.argv[1])' "$WORK/$name.svg" ||
    fail "$name.svg is not well-formed XML"
  if [ -z "${RSVG_CONVERT:-}" ]; then
    echo "SKIP: $name.svg was not rendered: rsvg-convert is not installed (Debian: librsvg2-bin)"
  elif ! "$RSVG_CONVERT" -o "$WORK/$name.png" "$WORK/$name.svg"; then
    fail "rsvg-convert could not render $name.svg"
  else
    python3 "$here/pngcheck.py" "$WORK/$name.png" 960 480 "$@" || fail "the rendered $name.svg"
  fi
}

run 1 --svg "$WORK/chart.svg" "$WORK/c/Zorodavi"
# 40 events 12:00-12:09: a full bar at x 480-486, over the points of
# strength 64 at 481,230 (not hidden by them); one of strength 100 at 18:00:
# a point at 685,131 over a short bar; empty plot white.
check_chart chart 483,300=blue 483,100=blue 481,230=blue 685,131=orange 300,200=white 800,300=white 685,300=white

# June 2001 with the logger off from the 15th to the 20th (its run log):
# a bar per day, the day's strongest strike as a line, the days outside
# the runs grey, a quiet day inside a run white.
mkdir "$WORK/june"
{
  day_header
  i=0
  while [ $i -lt 40 ]; do day_line 2001/06/05 12 0 $i 0 $((i == 0 ? 100 : 20)); i=$((i + 1)); done
} >"$WORK/june/20010605.GEW"
{
  day_header
  i=0
  while [ $i -lt 20 ]; do day_line 2001/06/06 14 0 $i 0 50; i=$((i + 1)); done
} >"$WORK/june/20010606.GEW"
printf '%s\n' "2001-06-01T00:00:00+00:00 start LPT1 378h ppdev" "2001-06-15T00:00:00+00:00 end LPT1 378h F10" \
  "2001-06-21T00:00:00+00:00 start LPT1 378h ppdev" "2001-07-01T00:00:00+00:00 end LPT1 378h F10" \
  >"$WORK/june/stormlog.runs"
TZ=UTC0 run 0 --svg "$WORK/june.svg" --from 2001-06-01 --to 2001-06-30 "$WORK/june"
grep -qF ">not recorded<" "$WORK/june.svg" || fail "the month's chart does not say what grey is"
grep -qF ">events per day<" "$WORK/june.svg" || fail "the month's chart has no bars per day"
# 27.3 px a day: the 5th's 40 events a full bar (182-204); the line from its
# strongest (100, at 193,157) to the 6th's (50, 221,282) orange over it at
# 201,194; the 6th's 20 half as high (209-231); the 15th to the 20th
# (453-617) grey; the 26th quiet in a run, white.
check_chart june 193,300=blue 201,194=orange 220,350=blue 220,180=white 530,200=grey 600,380=grey 770,200=white

# A chart over an existing file: its mode kept, and its owner (as root,
# a file of another user stays theirs). Cut short by the file size limit
# (SIGXFSZ): said, exit 2, the old chart kept and no temporary file left.
cp "$WORK/chart.svg" "$WORK/kept.svg"
chmod 0604 "$WORK/kept.svg"
if [ "$(id -u)" = 0 ]; then chown 65534:65534 "$WORK/kept.svg"; fi
before=$(stat -c '%u:%g %a' "$WORK/kept.svg")
run 1 --svg "$WORK/kept.svg" "$WORK/c/Zorodavi"
[ "$(stat -c '%u:%g %a' "$WORK/kept.svg")" = "$before" ] ||
  fail "--svg over a file changed its owner or mode: $before -> $(stat -c '%u:%g %a' "$WORK/kept.svg")"
# A file the user may not write is not replaced, though the folder would
# let the rename through: said as a write would say it. As root, tried as
# nobody on a root's file.
printf 'their chart\n' >"$WORK/theirs.svg"
chmod 0444 "$WORK/theirs.svg"
as_user=
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null 2>&1; then
  chmod 0777 "$WORK" && chmod 0755 "$WORK/c" "$WORK/c/Zorodavi"
  as_user="setpriv --reuid=65534 --regid=65534 --clear-groups"
  $as_user "$PROGRAM" --version >/dev/null 2>&1 || as_user=skip
fi
if [ "$as_user" = skip ]; then
  echo "SKIP: nobody cannot run $PROGRAM here: the chart over a file nobody may write is not tried"
else
  $as_user "$PROGRAM" --svg "$WORK/theirs.svg" "$WORK/c/Zorodavi" >"$WORK/out" 2>"$WORK/err"
  code=$?
  [ "$code" = 2 ] || fail "--svg over a file the user may not write: exit code $code, expected 2 ($(cat "$WORK/err"))"
  expect_err "$WORK/theirs.svg: Permission denied"
  [ "$(cat "$WORK/theirs.svg")" = "their chart" ] || fail "--svg replaced a file the user may not write"
fi
chmod 0700 "$WORK"
printf 'old chart\n' >"$WORK/lim.svg"
(ulimit -f 4 && exec "$PROGRAM" --svg "$WORK/lim.svg" "$WORK/c/Zorodavi" >"$WORK/out" 2>"$WORK/err")
code=$?
[ "$code" = 2 ] || fail "--svg past the file size limit: exit code $code, expected 2 ($(cat "$WORK/err"))"
expect_err "$WORK/lim.svg: File too large"
[ "$(cat "$WORK/lim.svg")" = "old chart" ] || fail "--svg past the file size limit changed the old chart"
leftover=$(find "$WORK" -name 'lim.svg.*' -o -name 'kept.svg.*' -o -name 'theirs.svg.*')
[ -z "$leftover" ] || fail "temporary files left: $leftover"

# The web's and the broker's libraries are opened only by what needs them:
# a report runs where they cannot be loaded, --serve and --mqtt say which
# is missing and stop.
mkdir -p "$WORK/nolibs"
: >"$WORK/nolibs/libmicrohttpd.so.12"
: >"$WORK/nolibs/libmosquitto.so.1"
unloadable() {
  expected=$1
  shift
  LD_LIBRARY_PATH=$WORK/nolibs timeout 20 "$PROGRAM" "$@" >"$WORK/out" 2>"$WORK/err" </dev/null
  code=$?
  [ "$code" = "$expected" ] || fail "stormstat $* without its libraries: exit code $code, expected $expected ($(cat "$WORK/err"))"
}
unloadable 1 "$WORK/c/Zorodavi"
expect_out "2000-02-29       41 "
unloadable 2 --serve --listen 127.0.0.1:0 "$WORK/c/Zorodavi"
grep -qE "libmicrohttpd[^ ]* could not be loaded .*: install |built without --serve" "$WORK/err" ||
  fail "--serve without libmicrohttpd: $(cat "$WORK/err")"
unloadable 2 --watch --mqtt 127.0.0.1:1 "$WORK/c/Zorodavi"
grep -qE "libmosquitto[^ ]* could not be loaded .*: install |built without MQTT" "$WORK/err" ||
  fail "--mqtt without libmosquitto: $(cat "$WORK/err")"

if [ "$FAILURES" -ne 0 ]; then
  echo "$FAILURES failure(s)"
  exit 1
fi
echo "stormstat command line: all checks passed"
