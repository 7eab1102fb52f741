#!/bin/sh
# stormstat-watch.service as systemd reads it: systemd-analyze verify has
# nothing to say, the hardening keeps the exposure low, the settings file
# sets exactly the variables the unit uses, and the program takes its
# default options and watches with them. The unit names /usr/bin/stormstat;
# the copy checked here names the build's program.
#
# usage: watch_unit_test.sh SOURCE_DIR PATH_TO_stormstat
set -u
SOURCE=$1
PROGRAM=$2
case $PROGRAM in /*) ;; *) PROGRAM=$PWD/$PROGRAM ;; esac
command -v systemd-analyze >/dev/null || { echo "SKIP: systemd-analyze is not installed (Debian: systemd)"; exit 77; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lpt-watch-unit.XXXXXX")
WATCH=
trap '[ -n "$WATCH" ] && kill "$WATCH" 2>/dev/null; rm -rf "$WORK"' EXIT
FAILURES=0
fail() {
  echo "FAIL: $*"
  FAILURES=$((FAILURES + 1))
}

. "$SOURCE/tests/support/unitcheck.sh"
# Exposure 1.5 of 10 or less: it must reach the broker and run programs,
# yet the rest is shut.
check_unit stormstat-watch "$PROGRAM" "stormstat --watch" 15
check_logger_folder stormstat-watch STORMSTAT_FOLDER
mkdir -p "$WORK/days"

# With the file's options (split at spaces, as systemd splits $VAR) the
# watch starts and says what it watches for.
options=$(sed -n 's/^STORMSTAT_WATCH_OPTIONS=//p' "$settings")
# shellcheck disable=SC2086
"$PROGRAM" --watch $options "$WORK/days" >"$WORK/out" 2>&1 &
WATCH=$!
i=0
while [ $i -lt 50 ] && ! grep -q "watching" "$WORK/out"; do sleep 0.1; i=$((i + 1)); done
kill "$WATCH" 2>/dev/null
wait "$WATCH"
code=$?
WATCH=
grep -qF "watching $WORK/days: quiet; a storm is 1 strike within 10m, all clear after 30m without" "$WORK/out" ||
  fail "the default settings: $(cat "$WORK/out")"
[ "$code" = 0 ] || fail "SIGTERM ended the watch with $code"
grep -q "watch ended: signal TERM" "$WORK/out" || fail "no end line: $(cat "$WORK/out")"

if [ "$FAILURES" -ne 0 ]; then
  echo "$FAILURES failure(s)"
  exit 1
fi
echo "stormstat-watch.service: verified, exposure $(tail -1 "$WORK/security" | sed 's/.*: //')"
