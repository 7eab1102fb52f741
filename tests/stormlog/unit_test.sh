#!/bin/sh
# stormlog.service as systemd reads it: systemd-analyze verify has nothing
# to say, its hardening keeps the exposure low, and /etc/default/stormlog
# sets exactly the variables the unit uses, with values the program takes.
# The unit names /usr/bin/stormlog; the copy checked here names the build's
# program instead, and the manual page is found through MANPATH.
#
# usage: unit_test.sh SOURCE_DIR PATH_TO_stormlog
set -u
SOURCE=$1
PROGRAM=$2
case $PROGRAM in /*) ;; *) PROGRAM=$PWD/$PROGRAM ;; esac
command -v systemd-analyze >/dev/null || { echo "SKIP: systemd-analyze is not installed (Debian: systemd)"; exit 77; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lpt-unit.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
FAILURES=0
fail() {
  echo "FAIL: $*"
  FAILURES=$((FAILURES + 1))
}

. "$SOURCE/tests/support/unitcheck.sh"
# Exposure 1.5 of 10 or less ("SAFE"): the hardening is in force.
check_unit stormlog "$PROGRAM" stormlog 15
# With the file's values the program takes its arguments (--help ends it
# after they were checked).
port=$(sed -n 's/^STORMLOG_PORT=//p' "$settings")
rest=$(sed -n 's/^STORMLOG_POLL_REST=//p' "$settings")
access=$(sed -n 's/^LPT_ACCESS=//p' "$settings")
LPT_ACCESS=$access "$PROGRAM" --service --port "$port" --folder "$WORK" --poll-rest "$rest" --help >/dev/null 2>"$WORK/err" ||
  fail "the default settings are refused: $(cat "$WORK/err")"

if [ "$FAILURES" -ne 0 ]; then
  echo "$FAILURES failure(s)"
  exit 1
fi
echo "stormlog.service: verified, exposure $(tail -1 "$WORK/security" | sed 's/.*: //')"
