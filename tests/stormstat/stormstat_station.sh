#!/bin/sh
# The whole station in one process: --serve with the hook programs and
# MQTT. One strike begins the storm for the page, the hook, MQTT and the
# journal alike, with the same last strike; the all-clear comes to all of
# them; SIGTERM ends it with 0 and MQTT hears "offline". Without mosquitto
# the page and the hooks are still tried.
#
# usage: stormstat_station.sh PATH_TO_stormstat
set -u
export LC_ALL=C.UTF-8
PROGRAM=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/dayfile.sh
. "$here/../support/dayfile.sh"
# shellcheck source=../support/mqttbroker.sh
. "$here/../support/mqttbroker.sh"
command -v python3 >/dev/null 2>&1 || { echo "SKIP: python3 is not installed (Debian: python3)"; exit 77; }
PATH=$PATH:/usr/sbin
MQTT=yes
for need in mosquitto:mosquitto mosquitto_sub:mosquitto-clients; do
  command -v "${need%%:*}" >/dev/null 2>&1 && continue
  echo "SKIP: MQTT is not tried: ${need%%:*} is not installed (Debian: ${need#*:})"
  MQTT=
done
"$PROGRAM" --help | grep -q -- '--mqtt ' || MQTT=
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lpt-stormstat-station.XXXXXX")
BROKER=
STATION=
SUBS=
trap 'clean_up $STATION $SUBS $BROKER' EXIT
trap 'exit 1' INT TERM

new_day_first 60

# now_field NAME: a field of the page's /api/now.
now_field() {
  python3 - "$PAGE" "$1" <<'PY'
import json, sys, urllib.request
with urllib.request.urlopen(sys.argv[1] + "api/now", timeout=5) as answer:
    print(json.load(answer)[sys.argv[2]])
PY
}

mkdir -p "$WORK/days"
day="$WORK/days/$(date +%Y%m%d).GEW"
day_header >"$day"
for hook in on-alert on-clear; do
  printf '#!/bin/sh\necho "%s $STORM_STATE $STORM_LAST_STRIKE" >>"%s"\n' "$hook" "$WORK/hooks" >"$WORK/$hook"
  chmod 755 "$WORK/$hook"
done
: >"$WORK/hooks"

set --
if [ -n "$MQTT" ]; then
  PORT=$(free_port)
  printf 'listener %s 127.0.0.1\nallow_anonymous true\nuser root\n' "$PORT" >"$WORK/broker.conf"
  start_broker BROKER "$WORK/broker.conf" "$PORT" "$WORK/broker.log"
  mosquitto_sub -h 127.0.0.1 -p "$PORT" -v -t 'test/one/#' >"$WORK/mqtt" 2>&1 &
  SUBS=$!
  set -- --mqtt "127.0.0.1:$PORT" --mqtt-topic test/one
fi

"$PROGRAM" --serve --listen 127.0.0.1:0 --clear-after 3s --on-alert "$WORK/on-alert" --on-clear "$WORK/on-clear" \
  "$@" "$WORK/days" >"$WORK/journal" 2>"$WORK/err" &
STATION=$!
wait_for "$WORK/journal" "stormstat: serving" || exit 1
PAGE=$(sed -n 's/^stormstat: serving .* on \(http:.*\)$/\1/p' "$WORK/journal")
[ -z "$MQTT" ] || wait_for "$WORK/mqtt" "test/one/state quiet"
[ "$(now_field state)" = quiet ] || fail "the page starts $(now_field state)"

at=$(date +%s)
day_line "$(date -d "@$at" +%Y/%m/%d)" "$(date -d "@$at" +%-H)" "$(date -d "@$at" +%-M)" "$(date -d "@$at" +%-S)" \
  250 77 >>"$day"
wait_for "$WORK/hooks" "on-alert storm"
strike=$(sed -n 's/^on-alert storm //p' "$WORK/hooks")
[ "$(now_field state)" = storm ] || fail "the hook ran, but the page says $(now_field state)"
[ "$(now_field last_strike)" = "$strike" ] || fail "the page's last strike $(now_field last_strike), the hook's $strike"
wait_for "$WORK/journal" "storm: a storm has begun: 1 strike in the last 10 minutes"
if [ -n "$MQTT" ]; then
  wait_for "$WORK/mqtt" "test/one/state storm"
  wait_for "$WORK/mqtt" "\"last_strike\":\"$strike\""
fi

wait_for "$WORK/hooks" "on-clear all_clear $strike" 10
[ "$(now_field state)" = all_clear ] || fail "the all-clear ran, but the page says $(now_field state)"
wait_for "$WORK/journal" "all_clear: no strike for 3s"
[ -z "$MQTT" ] || wait_for "$WORK/mqtt" "test/one/state all_clear"
[ "$(grep -c storm "$WORK/hooks")" = 1 ] || fail "the hooks ran as: $(cat "$WORK/hooks")"

kill "$STATION"
wait "$STATION"
rc=$?
STATION=
[ "$rc" = 0 ] || fail "the station ended with $rc on SIGTERM: $(cat "$WORK/err")"
[ -z "$MQTT" ] || wait_for "$WORK/mqtt" "test/one/availability offline"

if [ "$FAILURES" -ne 0 ]; then
  echo "== journal"; cat "$WORK/journal"; echo "== stderr"; cat "$WORK/err"
  echo "$FAILURES failure(s)"
  exit 1
fi
echo "one process, one state: the page, the hooks${MQTT:+, MQTT} and the journal agree"
