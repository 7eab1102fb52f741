#!/bin/sh
# stormstat-web.service as systemd reads it: systemd-analyze verify has
# nothing to say, its hardening keeps the exposure low, /etc/default's file
# sets exactly the variables the unit uses, and with those values the
# program starts and answers (on a free port instead of 8080); a second one
# on the same port, a folder that is not there and a wrong address are
# refused with exit status 2 and a message.
#
# usage: serve_unit_test.sh SOURCE_DIR PATH_TO_stormstat
set -u
SOURCE=$1
PROGRAM=$2
case $PROGRAM in /*) ;; *) PROGRAM=$PWD/$PROGRAM ;; esac
command -v systemd-analyze >/dev/null || { echo "SKIP: systemd-analyze is not installed (Debian: systemd)"; exit 77; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lpt-web-unit.XXXXXX")
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$WORK"' EXIT
FAILURES=0
fail() {
  echo "FAIL: $*"
  FAILURES=$((FAILURES + 1))
}

. "$SOURCE/tests/support/unitcheck.sh"
check_unit stormstat-web "$PROGRAM" "stormstat --serve" 15
check_logger_folder stormstat-web STORMSTAT_WEB_FOLDER

listen=$(sed -n 's/^STORMSTAT_WEB_LISTEN=//p' "$settings")
case $listen in 127.0.0.1:*) ;; *) fail "the default is not this PC only: $listen" ;; esac
"$PROGRAM" --serve "${listen%:*}:0" "$WORK" >"$WORK/out" 2>"$WORK/err" &
server=$!
i=0
while [ $i -lt 50 ] && ! grep -q "http://" "$WORK/out"; do sleep 0.1; i=$((i + 1)); done
port=$(sed -n 's|.*http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$WORK/out")
if [ -z "$port" ]; then
  fail "the default settings do not start: $(cat "$WORK/err")"
else
  python3 - "$port" <<'PY' || fail "no answer on the default address"
import sys, urllib.request
with urllib.request.urlopen(f"http://127.0.0.1:{sys.argv[1]}/api/now", timeout=5) as answer:
    sys.exit(0 if answer.status == 200 else 1)
PY
  "$PROGRAM" --serve "127.0.0.1:$port" "$WORK" >/dev/null 2>"$WORK/err2"
  rc=$?
  [ "$rc" = 2 ] && grep -q "cannot listen on 127.0.0.1:$port: Address already in use" "$WORK/err2" ||
    fail "a second server on port $port: exit $rc, $(cat "$WORK/err2")"
fi
for case in "127.0.0.1:0 $WORK/missing|No such file or directory" "name:80 $WORK|numeric address" \
            "127.0.0.1:0 $unit|not a folder"; do
  args=${case%%|*}
  said=${case#*|}
  # shellcheck disable=SC2086
  "$PROGRAM" --serve $args >/dev/null 2>"$WORK/err3"
  rc=$?
  [ "$rc" = 2 ] && grep -q "$said" "$WORK/err3" || fail "--serve $args: exit $rc, $(cat "$WORK/err3")"
done
kill "$server"
wait "$server"
rc=$?
server=
[ "$rc" = 0 ] || fail "stormstat --serve ended with $rc on SIGTERM"

if [ "$FAILURES" -ne 0 ]; then
  echo "$FAILURES failure(s)"
  exit 1
fi
echo "stormstat-web.service: verified, exposure $(tail -1 "$WORK/security" | sed 's/.*: //')"
