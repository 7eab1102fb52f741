#!/bin/sh
# The headless alert against a real broker started here on 127.0.0.1 with a
# config of its own and a login: the state through quiet -> storm ->
# all_clear, what a late subscriber is given (retained state, rates, the
# discovery configs), a restart during a storm that warns and clears no
# second time, the last will when the watch is killed, the broker
# restarted with strikes during the outage, and a login file others may
# read refused, the password shown nowhere.
#
# usage: stormstat_watch_mqtt.sh PATH_TO_stormstat
set -u
export LC_ALL=C.UTF-8
PROGRAM=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/dayfile.sh
. "$here/../support/dayfile.sh"
# shellcheck source=../support/mqttbroker.sh
. "$here/../support/mqttbroker.sh"
need_mqtt_tools
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lpt-stormstat-mqtt.XXXXXX")
# The alert keeps what it told in the state folder: the test's own.
export STATE_DIRECTORY="$WORK/state"
BROKER=
WATCH=
SUBS=
trap 'clean_up $WATCH $SUBS $BROKER' EXIT
trap 'exit 1' INT TERM

new_day_first 60

PORT=$(free_port)
TLS_PORT=$(free_port_besides "$PORT")
USER_NAME=station
SECRET=Xq7-not-on-any-command-line
mosquitto_passwd -c -b "$WORK/passwords" "$USER_NAME" "$SECRET" >/dev/null 2>&1 ||
  { echo "FAIL: mosquitto_passwd"; exit 1; }
chmod 644 "$WORK/passwords"
# As root the broker would change to user mosquitto, which may be missing.
cat >"$WORK/broker.conf" <<EOF
listener $PORT 127.0.0.1
allow_anonymous false
password_file $WORK/passwords
persistence true
persistence_location $WORK/
user root
log_dest file $WORK/broker.log
EOF
# TLS on a second listener, with a CA of the test's own, where openssl is.
TLS=
if command -v openssl >/dev/null 2>&1; then
  (
    cd "$WORK" &&
      openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -subj /CN=lpt-test-ca -days 2 &&
      openssl req -x509 -newkey rsa:2048 -nodes -keyout other.key -out other.crt -subj /CN=lpt-other-ca -days 2 &&
      openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr -subj /CN=localhost &&
      printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >san.ext &&
      openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -out server.crt -days 2 \
        -extfile san.ext
  ) >"$WORK/openssl.log" 2>&1 && TLS=yes
  [ -n "$TLS" ] || fail "no test certificates: $(cat "$WORK/openssl.log")"
else
  echo "SKIP: the alert over TLS is not tried: openssl is not installed (Debian: openssl)"
fi
if [ -n "$TLS" ]; then
  cat >>"$WORK/broker.conf" <<EOF
listener $TLS_PORT 127.0.0.1
cafile $WORK/ca.crt
certfile $WORK/server.crt
keyfile $WORK/server.key
EOF
fi

# sub NAME ARGS...: a subscriber for the test, its lines in $WORK/NAME.
sub() {
  name=$1
  shift
  mosquitto_sub -h 127.0.0.1 -p "$PORT" -u "$USER_NAME" -P "$SECRET" -v "$@" >"$WORK/$name" 2>&1 &
  SUBS="$SUBS $!"
}

mkdir -p "$WORK/days"
day="$WORK/days/$(date +%Y%m%d).GEW"
strike() {
  at=$(date +%s)
  [ -f "$day" ] || day_header >"$day"
  day_line "$(date -d "@$at" +%Y/%m/%d)" "$(date -d "@$at" +%-H)" "$(date -d "@$at" +%-M)" \
    "$(date -d "@$at" +%-S)" 0 "$1" >>"$day"
}

printf '%s\n%s\n' "$USER_NAME" "$SECRET" >"$WORK/login"
chmod 600 "$WORK/login"
cat >"$WORK/on-alert" <<EOF
#!/bin/sh
echo "alert \$STORM_STATE \$STORM_STRONGEST" >>"$WORK/hooks"
EOF
cat >"$WORK/on-clear" <<EOF
#!/bin/sh
echo "clear \$STORM_STATE \$STORM_STRIKES_TODAY" >>"$WORK/hooks"
EOF
chmod 755 "$WORK/on-alert" "$WORK/on-clear"
: >"$WORK/hooks"

# start_watch NAME CLEAR-AFTER: the watch on the days, its journal in NAME.
start_watch() {
  "$PROGRAM" --watch "$WORK/days" --clear-after "$2" --mqtt "127.0.0.1:$PORT" --mqtt-topic test/station \
    --mqtt-auth "$WORK/login" --on-alert "$WORK/on-alert" --on-clear "$WORK/on-clear" >"$WORK/$1" 2>&1 &
  WATCH=$!
}

start_broker BROKER "$WORK/broker.conf" "$PORT"
sub live -t 'test/station/#' -q 1

# quiet -> storm -> all_clear with a short all-clear.
start_watch watch1 3s
wait_for "$WORK/watch1" "mqtt: connected to 127.0.0.1:$PORT"
wait_for "$WORK/live" "test/station/state quiet"
wait_for "$WORK/live" "test/station/availability online"
strike 42
wait_for "$WORK/live" "test/station/state storm"
wait_for "$WORK/live" '"strength":42'
wait_for "$WORK/watch1" " storm: a storm has begun"
wait_for "$WORK/hooks" "alert storm 42"
wait_for "$WORK/live" "test/station/state all_clear" 10
wait_for "$WORK/hooks" "clear all_clear 1"
grep -q '^test/station/strike {"strength":42,"time":"[0-9-]*T[0-9:]*\.[0-9][0-9][0-9][+-][0-9][0-9]:[0-9][0-9]"}$' "$WORK/live" ||
  fail "the strike's message: $(grep strike "$WORK/live")"
states=$(grep '^test/station/state ' "$WORK/live" | cut -d' ' -f2 | tr '\n' ' ')
[ "$states" = "quiet storm all_clear " ] || fail "the states were: $states"

# A late subscriber is given the retained messages.
mosquitto_sub -h 127.0.0.1 -p "$PORT" -u "$USER_NAME" -P "$SECRET" -v -t 'test/station/#' -t 'homeassistant/#' \
  -W 3 >"$WORK/late" 2>&1
grep -qx "test/station/state all_clear" "$WORK/late" || fail "a late subscriber has no all_clear: $(cat "$WORK/late")"
grep -qx "test/station/availability online" "$WORK/late" || fail "a late subscriber has no availability"
grep -q '^test/station/rates {.*"all_clear_in":null.*"today":1' "$WORK/late" || fail "the retained rates: $(grep rates "$WORK/late")"
grep -q "test/station/strike" "$WORK/late" && fail "a strike was retained"
python3 - "$WORK/late" <<'EOF' || fail "the discovery configs"
import json, sys
configs = {}
rates = None
for line in open(sys.argv[1]):
    topic, _, payload = line.rstrip("\n").partition(" ")
    if topic.startswith("homeassistant/"):
        configs[topic] = json.loads(payload)
    if topic == "test/station/rates":
        rates = json.loads(payload)
need = {"binary_sensor/test_station/storm", "sensor/test_station/alert", "sensor/test_station/last_minute",
        "sensor/test_station/last_10_minutes", "sensor/test_station/last_hour", "sensor/test_station/today",
        "sensor/test_station/last_strike", "sensor/test_station/last_strength",
        "sensor/test_station/since_last", "sensor/test_station/all_clear_in"}
got = {t[len("homeassistant/"):-len("/config")] for t in configs}
assert got == need, sorted(got ^ need)
ids = set()
for topic, config in configs.items():
    assert config["device"]["identifiers"] == ["test_station"], config
    assert config["availability_topic"] == "test/station/availability", config
    assert config["state_topic"] in ("test/station/state", "test/station/rates"), config
    ids.add(config["unique_id"])
    if config["state_topic"] == "test/station/rates":
        field = config["value_template"].split("value_json.")[1].split()[0]
        assert field in rates, (field, rates)
assert len(ids) == len(configs), "unique ids repeat"
storm = configs["homeassistant/binary_sensor/test_station/storm/config"]
assert storm["device_class"] == "safety" and "storm" in storm["value_template"], storm
assert configs["homeassistant/sensor/test_station/last_strike/config"]["device_class"] == "timestamp"
for key in ("last_minute", "last_10_minutes", "last_hour", "today", "seconds_since_last", "all_clear_in"):
    assert key in rates, key
assert rates["seconds_since_last"] >= 3 and rates["all_clear_in"] is None, rates
EOF

# A restart during a storm: no second warning, and the all-clear once, in
# its time, not at the restart.
kill "$WATCH"; wait "$WATCH" 2>/dev/null
last_is "$WORK/live" test/station/availability offline
start_watch watch2 5s
wait_for "$WORK/watch2" "mqtt: connected"
strike 99
wait_for "$WORK/watch2" " storm: a storm has begun"
wait_for "$WORK/hooks" "alert storm 99"
kill "$WATCH"; wait "$WATCH" 2>/dev/null
start_watch watch3 5s
wait_for "$WORK/watch3" "watching $WORK/days: storm since "
wait_for "$WORK/watch3" "mqtt: connected"
last_is "$WORK/live" test/station/state storm
last_is "$WORK/live" test/station/availability online
# (the line a minute of the storm may come meanwhile: it tells no change)
grep -E " storm: a storm has begun| all_clear: " "$WORK/watch3" && fail "the restart told a change"
wait_for "$WORK/watch3" " all_clear: no strike for 5s" 15
[ "$(grep -c '^alert' "$WORK/hooks")" = 2 ] || fail "the alert hook ran: $(cat "$WORK/hooks")"
[ "$(grep -c '^clear' "$WORK/hooks")" = 2 ] || fail "the clear hook ran: $(cat "$WORK/hooks")"
[ "$(grep -c ' all_clear: ' "$WORK/watch3")" = 1 ] || fail "all clear told more than once"
last_is "$WORK/live" test/station/state all_clear

# Killed: the broker gives the last will.
kill -9 "$WATCH"; wait "$WATCH" 2>/dev/null
WATCH=
last_is "$WORK/live" test/station/availability offline 5

# The broker restarts; strikes come while it is away.
start_watch watch4 1h
wait_for "$WORK/watch4" "mqtt: connected"
# A session the broker keeps over its restart takes the strikes sent later.
sub durable -t 'test/station/strike' -q 1 -c -i lpt-durable
wait_for "$WORK/broker.log" "lpt-durable"
kill $SUBS; wait $SUBS 2>/dev/null
SUBS=
stop_broker BROKER
wait_for "$WORK/watch4" "connection lost"
strike 11
strike 12
strike 13
sleep 1.5
start_broker BROKER "$WORK/broker.conf" "$PORT"
wait_for "$WORK/watch4" "3 strikes of the outage sent" 40
sub durable -t 'test/station/strike' -q 1 -c -i lpt-durable
for strength in 11 12 13; do wait_for "$WORK/durable" "\"strength\":$strength" 10; done
order=$(grep -o '"strength":1[123]' "$WORK/durable" | tr '\n' ' ')
[ "$order" = '"strength":11 "strength":12 "strength":13 ' ] || fail "the outage's strikes came as $order"
kill "$WATCH"; wait "$WATCH" 2>/dev/null
WATCH=

# TLS: the broker's certificate checked against the CA given; another CA's
# is not taken.
if [ -n "$TLS" ]; then
  "$PROGRAM" --watch "$WORK/days" --mqtt "localhost:$TLS_PORT" --mqtt-cafile "$WORK/ca.crt" \
    --mqtt-auth "$WORK/login" --mqtt-topic test/tls >"$WORK/watch-tls" 2>&1 &
  WATCH=$!
  wait_for "$WORK/watch-tls" "mqtt: connected to localhost:$TLS_PORT"
  kill "$WATCH"; wait "$WATCH" 2>/dev/null
  "$PROGRAM" --watch "$WORK/days" --mqtt "localhost:$TLS_PORT" --mqtt-cafile "$WORK/other.crt" \
    --mqtt-auth "$WORK/login" --mqtt-topic test/tls >"$WORK/watch-tls-other" 2>&1 &
  WATCH=$!
  wait_for "$WORK/watch-tls-other" "certificate verify failed"
  grep -q "mqtt: connected" "$WORK/watch-tls-other" && fail "a certificate of another CA was taken"
  kill "$WATCH"; wait "$WATCH" 2>/dev/null
  WATCH=
fi

# A login file others can read is refused; a wrong password is told.
chmod 644 "$WORK/login"
"$PROGRAM" --watch "$WORK/days" --mqtt "127.0.0.1:$PORT" --mqtt-auth "$WORK/login" >"$WORK/open" 2>&1
code=$?
[ $code = 2 ] || fail "an open login file: exit code $code"
grep -qF "group or others may read or change it (mode 644)" "$WORK/open" || fail "the open file: $(cat "$WORK/open")"
printf '%s\nwrong\n' "$USER_NAME" >"$WORK/login"
chmod 600 "$WORK/login"
"$PROGRAM" --watch "$WORK/days" --mqtt "127.0.0.1:$PORT" --mqtt-auth "$WORK/login" >"$WORK/wrong" 2>&1 &
WATCH=$!
wait_for "$WORK/wrong" "not authorised"
kill "$WATCH"; wait "$WATCH" 2>/dev/null
WATCH=
# Under systemd the login comes as a credential, its folder guarding it
# (the file itself may carry an ACL's group bits).
mkdir -p "$WORK/credentials"
printf '%s\n%s\n' "$USER_NAME" "$SECRET" >"$WORK/credentials/mqtt-login"
chmod 640 "$WORK/credentials/mqtt-login"
CREDENTIALS_DIRECTORY=$WORK/credentials "$PROGRAM" --watch "$WORK/days" --mqtt "127.0.0.1:$PORT" \
  --mqtt-topic test/credential >"$WORK/watch-credential" 2>&1 &
WATCH=$!
wait_for "$WORK/watch-credential" "mqtt: connected to 127.0.0.1:$PORT"
kill "$WATCH"; wait "$WATCH" 2>/dev/null
WATCH=
for journal in "$WORK"/watch* "$WORK/open" "$WORK/wrong"; do
  grep -qF "$SECRET" "$journal" && fail "the password is in $(basename "$journal")"
done

[ "$FAILURES" = 0 ] || { echo "$FAILURES failure(s)"; for f in "$WORK"/watch*; do echo "== $f"; cat "$f"; done; exit 1; }
echo "ok"
