#!/bin/sh
# The headless alert's link to the broker healing itself, and what a start
# tells, against real brokers on 127.0.0.1: a broker started after the
# watch, a TLS broker with a certificate for another host and then the
# right one, a wrong password told once per try, a clean stop that leaves
# the last will unsent, two stations on one broker, a hook's descriptors and
# its flood of output, a storm begun and one ended while the watch was
# down, and lines out of order, read late or read again.
#
# usage: stormstat_watch_heal.sh PATH_TO_stormstat
set -u
export LC_ALL=C.UTF-8
PROGRAM=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../support/dayfile.sh
. "$here/../support/dayfile.sh"
# shellcheck source=../support/mqttbroker.sh
. "$here/../support/mqttbroker.sh"
need_mqtt_tools openssl:openssl
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lpt-stormstat-heal.XXXXXX")
export STATE_DIRECTORY="$WORK/state"
BROKER=
TLS_BROKER=
WATCHES=
SUBS=
trap 'clean_up $WATCHES $SUBS $BROKER $TLS_BROKER' EXIT
trap 'exit 1' INT TERM

new_day_first 120

PORT=$(free_port)
TLS_PORT=$(free_port_besides "$PORT")
USER_NAME=station
SECRET=Rk4-heal-secret
mosquitto_passwd -c -b "$WORK/passwords" "$USER_NAME" "$SECRET" >/dev/null 2>&1 ||
  { echo "FAIL: mosquitto_passwd"; exit 1; }
printf '%s\n%s\n' "$USER_NAME" "$SECRET" >"$WORK/login"
printf '%s\nnot-the-password\n' "$USER_NAME" >"$WORK/wrong-login"
chmod 600 "$WORK/login" "$WORK/wrong-login"
# As root the broker would change to user mosquitto, which may be missing.
cat >"$WORK/broker.conf" <<EOF
listener $PORT 127.0.0.1
allow_anonymous false
password_file $WORK/passwords
user root
log_dest file $WORK/broker.log
EOF
(
  cd "$WORK" &&
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.crt -subj /CN=lpt-heal-ca -days 2 &&
    for host in localhost elsewhere; do
      openssl req -newkey rsa:2048 -nodes -keyout "$host.key" -out "$host.csr" -subj "/CN=$host" &&
        printf 'subjectAltName=DNS:%s\n' "$host" >"$host.ext" &&
        openssl x509 -req -in "$host.csr" -CA ca.crt -CAkey ca.key -CAcreateserial -out "$host.crt" -days 2 \
          -extfile "$host.ext" || exit 1
    done
) >"$WORK/openssl.log" 2>&1 || { echo "FAIL: no test certificates: $(cat "$WORK/openssl.log")"; exit 1; }
# tls_conf HOST: the TLS broker with the certificate of HOST.
tls_conf() {
  cat >"$WORK/tls.conf" <<EOF
listener $TLS_PORT 127.0.0.1
allow_anonymous false
password_file $WORK/passwords
user root
cafile $WORK/ca.crt
certfile $WORK/$1.crt
keyfile $WORK/$1.key
log_dest file $WORK/tls.log
EOF
}

# sub NAME ARGS...: a subscriber for the test, its lines in $WORK/NAME.
sub() {
  name=$1
  shift
  mosquitto_sub -h 127.0.0.1 -p "$PORT" -u "$USER_NAME" -P "$SECRET" -v -q 1 "$@" >"$WORK/$name" 2>&1 &
  SUBS="$SUBS $!"
}

# watch NAME FOLDER OPTIONS...: a watch, its journal in $WORK/NAME; its
# pid in WATCH.
watch() {
  name=$1
  folder=$2
  shift 2
  "$PROGRAM" --watch "$folder" --mqtt-auth "$WORK/login" "$@" >"$WORK/$name" 2>&1 &
  WATCH=$!
  WATCHES="$WATCHES $WATCH"
}
# end PID: a clean stop.
end() { kill "$1" 2>/dev/null; wait "$1" 2>/dev/null; }

# strike_line SECONDS_AGO STRENGTH: a line stamped that long ago, with the
# milliseconds of now.
strike_line() {
  now=$(date +%s%3N)
  at=$(( now / 1000 - $1 ))
  day_line "$(date -d "@$at" +%Y/%m/%d)" "$(date -d "@$at" +%-H)" "$(date -d "@$at" +%-M)" \
    "$(date -d "@$at" +%-S)" $(( now % 1000 )) "$2"
}
# strike FOLDER SECONDS_AGO STRENGTH: such a line in today's file.
strike() {
  file="$1/$(date +%Y%m%d).GEW"
  [ -f "$file" ] || day_header >"$file"
  strike_line "$2" "$3" >>"$file"
}

# count FILE PATTERN: the lines of FILE holding the fixed text PATTERN.
count() { grep -cF -- "$2" "$1" 2>/dev/null; }

for folder in days days-down days-kept days-order days-late; do mkdir -p "$WORK/$folder"; done
cat >"$WORK/fd-hook" <<EOF
#!/bin/sh
ls -1 /proc/self/fd | tr '\n' ' ' >"$WORK/fds"
echo "the hook speaks"
printf 'no line end'
echo >&2
head -c 200000 /dev/zero | tr '\0' x | fold -w 100
EOF
cat >"$WORK/on-alert" <<EOF
#!/bin/sh
echo "alert \$STORM_STATE" >>"$WORK/hooks"
EOF
cat >"$WORK/on-clear" <<EOF
#!/bin/sh
echo "clear \$STORM_STATE" >>"$WORK/hooks"
EOF
chmod 755 "$WORK/fd-hook" "$WORK/on-alert" "$WORK/on-clear"
: >"$WORK/hooks"

# --- A broker started after the watch: each refusal told with its wait,
# then the connection.
watch first "$WORK/days" --mqtt "127.0.0.1:$PORT" --mqtt-topic test/first --clear-after 1h --on-alert "$WORK/fd-hook"
FIRST=$WATCH
wait_for "$WORK/first" "Connection refused; trying again in 1 s"
wait_for "$WORK/first" "Connection refused; trying again in 2 s"
start_broker BROKER "$WORK/broker.conf" "$PORT"
sub first-live -t 'test/first/#'
wait_for "$WORK/first" "mqtt: connected to 127.0.0.1:$PORT" 15
last_is "$WORK/first-live" test/first/availability online

# --- The hook: its standard descriptors only, its output in whole lines
# and no more than the bound.
strike "$WORK/days" 0 42
wait_for "$WORK/first" "hook $WORK/fd-hook done" 15
[ "$(cat "$WORK/fds" 2>/dev/null)" = "0 1 2 3 " ] ||
  fail "the hook holds descriptors of the watch (its ls shows fds $(cat "$WORK/fds" 2>/dev/null); 3 is ls's own)"
wait_for "$WORK/first" "hook $WORK/fd-hook: the hook speaks"
wait_for "$WORK/first" "hook $WORK/fd-hook: no line end"
[ "$(count "$WORK/first" "hook $WORK/fd-hook: more output than 16 KiB, the rest left out")" = 1 ] ||
  fail "the cut is not told once"
told=$(grep -F "hook $WORK/fd-hook: xxx" "$WORK/first" | wc -c)
[ "$told" -gt 8000 ] && [ "$told" -lt 30000 ] || fail "the hook put $told bytes of its flood in the journal"
bad=$(grep -cvE '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}[+-][0-9]{2}:[0-9]{2} ' "$WORK/first")
[ "$bad" = 0 ] || fail "$bad journal lines are not whole: $(grep -vE '^[0-9]{4}-' "$WORK/first" | head -n 3)"
python3 - "$WORK/first" <<'EOF' || fail "the journal is out of time order"
import sys
stamps = [line[:25] for line in open(sys.argv[1])]
assert stamps == sorted(stamps), [s for a, s in zip(stamps, stamps[1:]) if s < a][:3]
EOF

# --- A clean stop: "offline" once, from the watch; the broker keeps the
# last will to itself.
end "$FIRST"
sleep 1
[ "$(count "$WORK/first-live" "test/first/availability offline")" = 1 ] ||
  fail "offline came $(count "$WORK/first-live" "test/first/availability offline") times (the will was sent too?)"

# --- A wrong password: one line per try, each with its wait.
"$PROGRAM" --watch "$WORK/days" --mqtt "127.0.0.1:$PORT" --mqtt-topic test/wrong --mqtt-auth "$WORK/wrong-login" \
  >"$WORK/wrong" 2>&1 &
WRONG=$!
WATCHES="$WATCHES $WRONG"
wait_for "$WORK/wrong" "not authorised; trying again in 2 s" 10
end "$WRONG"
waits=$(grep -F "not authorised" "$WORK/wrong" | sed -n 's/.*trying again in \([0-9]*\) s$/\1/p' | tr '\n' ' ')
[ "$waits" = "1 2 " ] || [ "$waits" = "1 2 4 " ] || fail "the refusals were told with the waits: $waits"
[ "$(count "$WORK/wrong" "not authorised")" = "$(count "$WORK/wrong" "trying again")" ] ||
  fail "a refusal told twice: $(cat "$WORK/wrong")"

# --- TLS: a certificate for another host is refused and tried again with
# the back-off, the right one is then taken.
tls_conf elsewhere
start_broker TLS_BROKER "$WORK/tls.conf" "$TLS_PORT"
watch tls "$WORK/days" --mqtt "localhost:$TLS_PORT" --mqtt-cafile "$WORK/ca.crt" --mqtt-topic test/tls
TLS_WATCH=$WATCH
wait_for "$WORK/tls" "trying again in 2 s" 10
grep -F "trying again in 1 s" "$WORK/tls" | grep -qiE "certificate|host" ||
  fail "the TLS refusal does not say why: $(cat "$WORK/tls")"
stop_broker TLS_BROKER
# Down, a TLS broker is a refused connect, said as such at once, and the
# wait for it costs next to nothing (not a handshake spun on the refused
# socket).
wait_for "$WORK/tls" "Connection refused; trying again" 40
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
before=$(cpu_ticks "$TLS_WATCH")
sleep 2
spent=$(( $(cpu_ticks "$TLS_WATCH") - before ))
[ "$spent" -lt 50 ] || fail "a TLS watch with its broker down spent $spent ticks of CPU in 2 s"
tls_conf localhost
start_broker TLS_BROKER "$WORK/tls.conf" "$TLS_PORT"
wait_for "$WORK/tls" "mqtt: connected to localhost:$TLS_PORT" 40
end "$TLS_WATCH"

# --- Two stations on one broker whose prefixes look alike as ids: both
# sets of discovery configs stay.
watch roof1 "$WORK/days" --mqtt "127.0.0.1:$PORT" --mqtt-topic stormlog/roof
ROOF1=$WATCH
watch roof2 "$WORK/days" --mqtt "127.0.0.1:$PORT" --mqtt-topic stormlog_roof
ROOF2=$WATCH
wait_for "$WORK/roof1" "mqtt: connected"
wait_for "$WORK/roof2" "mqtt: connected"
sleep 1
mosquitto_sub -h 127.0.0.1 -p "$PORT" -u "$USER_NAME" -P "$SECRET" -v -t 'homeassistant/#' -W 2 >"$WORK/configs" 2>&1
python3 - "$WORK/configs" <<'EOF' || fail "the two stations' discovery configs"
import json, sys
by_prefix = {}
for line in open(sys.argv[1]):
    topic, _, payload = line.rstrip("\n").partition(" ")
    if not topic.startswith("homeassistant/"):
        continue
    config = json.loads(payload)
    prefix = config["availability_topic"].rsplit("/", 1)[0]
    by_prefix.setdefault(prefix, []).append(config)
assert set(by_prefix) >= {"stormlog/roof", "stormlog_roof"}, sorted(by_prefix)
devices = {tuple(c["device"]["identifiers"]) for p in ("stormlog/roof", "stormlog_roof") for c in by_prefix[p]}
assert len(devices) == 2, devices
for prefix in ("stormlog/roof", "stormlog_roof"):
    configs = by_prefix[prefix]
    assert len(configs) == 10, (prefix, len(configs))
    assert all(c["state_topic"].startswith(prefix + "/") for c in configs), prefix
ids = [c["unique_id"] for p in ("stormlog/roof", "stormlog_roof") for c in by_prefix[p]]
assert len(set(ids)) == 20, "unique ids shared"
EOF
end "$ROOF1"
end "$ROOF2"
# A name given by hand that another station holds is refused, and that
# station's configs stay.
watch named1 "$WORK/days" --mqtt "127.0.0.1:$PORT" --mqtt-topic test/named1 --mqtt-station shared
NAMED1=$WATCH
wait_for "$WORK/named1" "mqtt: connected"
sleep 1.5
end "$NAMED1"
watch named2 "$WORK/days" --mqtt "127.0.0.1:$PORT" --mqtt-topic test/named2 --mqtt-station shared
NAMED2=$WATCH
wait_for "$WORK/named2" "mqtt: the station name shared is another station's on this broker (under test/named1/)"
end "$NAMED2"
grep -F "another station's" "$WORK/named1" && fail "a station took its own configs for another's"
mosquitto_sub -h 127.0.0.1 -p "$PORT" -u "$USER_NAME" -P "$SECRET" -v -t 'homeassistant/+/shared/+/config' -W 2 \
  >"$WORK/named-configs" 2>&1
[ "$(grep -c '"availability_topic":"test/named1/availability"' "$WORK/named-configs")" = 10 ] ||
  fail "the first station's configs under its name: $(grep -c . "$WORK/named-configs") configs"
grep -qF "test/named2" "$WORK/named-configs" && fail "the second station overwrote the first's configs"

# --- A storm begun while the watch was down is warned of at the start,
# the strikes of the outage sent as late, oldest first; a restart in the
# same state tells nothing; a storm ended while it was down is cleared.
sub down-live -t 'test/down/#'
down_watch() {
  watch "$1" "$WORK/days-down" --mqtt "127.0.0.1:$PORT" --mqtt-topic test/down --alert-strikes 2 \
    --clear-after 4s --on-alert "$WORK/on-alert" --on-clear "$WORK/on-clear"
  DOWN=$WATCH
  wait_for "$WORK/$1" "mqtt: connected"
}
down_watch down1
last_is "$WORK/down-live" test/down/state quiet
end "$DOWN"
# (stamped after the stop: what came before a start counts as told)
strike "$WORK/days-down" 0 21
strike "$WORK/days-down" 0 22
strike "$WORK/days-down" 0 23
down_watch down2
wait_for "$WORK/down2" "storm: a storm has begun"
grep -F "storm: a storm has begun" "$WORK/down2" | grep -qF "while the watch was not running" ||
  fail "the warning at start does not say when it began"
wait_for "$WORK/hooks" "alert storm"
last_is "$WORK/down-live" test/down/state storm
wait_for "$WORK/down-live" '"strength":23'
order=$(grep '^test/down/strike ' "$WORK/down-live" | grep -F '"late":true' | grep -o '"strength":2[123]' | tr '\n' ' ')
[ "$order" = '"strength":21 "strength":22 "strength":23 ' ] || fail "the outage's strikes came as: $order"
end "$DOWN"
down_watch down3
sleep 1
end "$DOWN"
grep -E " storm: a storm has begun| all_clear: " "$WORK/down3" && fail "a restart in the same state told a change"
[ "$(grep -c '^test/down/strike ' "$WORK/down-live")" = 3 ] || fail "strikes sent twice: $(grep strike "$WORK/down-live")"
sleep 5
down_watch down4
wait_for "$WORK/down4" "all_clear: no strike for 4s"
grep -F "all_clear: " "$WORK/down4" | grep -qF "while the watch was not running" ||
  fail "the all-clear at start does not say so"
wait_for "$WORK/hooks" "clear all_clear"
last_is "$WORK/down-live" test/down/state all_clear
end "$DOWN"
[ "$(grep -c '^alert' "$WORK/hooks")" = 1 ] && [ "$(grep -c '^clear' "$WORK/hooks")" = 1 ] ||
  fail "the hooks ran: $(cat "$WORK/hooks")"

# --- Nothing kept here (the state folder lost): the broker's retained
# state is taken as the last told, so a storm under way is not warned of
# twice.
watch kept1 "$WORK/days-kept" --mqtt "127.0.0.1:$PORT" --mqtt-topic test/kept --on-alert "$WORK/on-alert"
KEPT=$WATCH
wait_for "$WORK/kept1" "mqtt: connected"
: >"$WORK/hooks"
strike "$WORK/days-kept" 0 61
wait_for "$WORK/hooks" "alert storm"
end "$KEPT"
rm -rf "$STATE_DIRECTORY"
watch kept2 "$WORK/days-kept" --mqtt "127.0.0.1:$PORT" --mqtt-topic test/kept --on-alert "$WORK/on-alert"
KEPT=$WATCH
wait_for "$WORK/kept2" "the broker's retained state storm taken as the last told"
wait_for "$WORK/kept2" "mqtt: connected"
sleep 1
end "$KEPT"
grep -F " storm: a storm has begun" "$WORK/kept2" && fail "a storm under way warned of twice"
[ "$(grep -c '^alert' "$WORK/hooks")" = 1 ] || fail "the hook ran again: $(cat "$WORK/hooks")"

# --- Lines out of order count as --day counts them.
sub order-live -t 'test/order/state'
watch order "$WORK/days-order" --mqtt "127.0.0.1:$PORT" --mqtt-topic test/order --alert-strikes 3 \
  --alert-window 1m --clear-after 1h
ORDER=$WATCH
wait_for "$WORK/order" "mqtt: connected"
strike "$WORK/days-order" 0 31
strike "$WORK/days-order" 29 32
strike "$WORK/days-order" 18 33
wait_for "$WORK/order" "storm: a storm has begun: 3 strikes in the last 10 minutes"
last_is "$WORK/order-live" test/order/state storm
end "$ORDER"

# --- A strike read after its storm would be over raises no alert (but is
# a strike); a file replaced by a copy with one line more tells only that
# line.
sub late-live -t 'test/late/#'
watch late "$WORK/days-late" --mqtt "127.0.0.1:$PORT" --mqtt-topic test/late --clear-after 3s \
  --on-alert "$WORK/on-alert" --on-clear "$WORK/on-clear"
LATE=$WATCH
wait_for "$WORK/late" "mqtt: connected"
: >"$WORK/hooks"
strike "$WORK/days-late" 20 51
wait_for "$WORK/late-live" '"strength":51'
sleep 2
grep -E " storm: a storm has begun| all_clear: " "$WORK/late" && fail "a strike read late made a storm"
[ -s "$WORK/hooks" ] && fail "a strike read late ran a hook: $(cat "$WORK/hooks")"
late_file="$WORK/days-late/$(date +%Y%m%d).GEW"
cp "$late_file" "$WORK/days-late/copy"
strike_line 0 52 >>"$WORK/days-late/copy"
mv "$WORK/days-late/copy" "$late_file"
wait_for "$WORK/late-live" '"strength":52'
sleep 1
[ "$(count "$WORK/late-live" '"strength":51')" = 1 ] || fail "the replaced file's strike was sent again"
[ "$(count "$WORK/late-live" '"strength":52')" = 1 ] || fail "the new line was not sent once"
end "$LATE"

[ "$FAILURES" = 0 ] || { echo "$FAILURES failure(s)"; for f in "$WORK"/first "$WORK"/wrong "$WORK"/tls "$WORK"/roof* \
  "$WORK"/named? "$WORK"/down? "$WORK"/kept? "$WORK"/order "$WORK"/late; do echo "== $f"; grep -v "fd-hook: xxx" "$f"; done; exit 1; }
echo "ok"
