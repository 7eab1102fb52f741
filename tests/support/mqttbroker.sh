# Helpers of the shell tests that run the alert against a real mosquitto
# on 127.0.0.1; sourced, so POSIX sh. The caller sets WORK.

FAILURES=0
fail() { echo "FAIL: $*"; FAILURES=$((FAILURES + 1)); }

# clean_up PID...: for the EXIT trap; ends what still runs, removes WORK.
clean_up() {
  for pid in "$@"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$WORK"
}

# new_day_first SECONDS: the lines carry the time of now; with fewer than
# SECONDS left of the day they could fall into the day before, so wait.
new_day_first() {
  s=$(( $(date +%s) - $(date -d "$(date +%Y-%m-%d)" +%s) ))
  if [ "$s" -gt $(( 86400 - $1 )) ]; then sleep $(( $1 + 10 )); fi
}

# need_mqtt_tools: exit 77 (skipped) naming the Debian package of a missing tool.
need_mqtt_tools() {
  for need in mosquitto:mosquitto mosquitto_sub:mosquitto-clients mosquitto_passwd:mosquitto python3:python3 "$@"; do
    tool=${need%%:*}
    command -v "$tool" >/dev/null 2>&1 || PATH=$PATH:/usr/sbin
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed (Debian: ${need#*:})"; exit 77; }
  done
}

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# free_port_besides PORT: a free port that is not PORT, for a second listener.
free_port_besides() {
  other=$(free_port)
  while [ "$other" = "$1" ]; do other=$(free_port); done
  echo "$other"
}

# port_open PORT: something listens there.
port_open() {
  python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 0.5).close()' \
    "$1" 2>/dev/null
}

# start_broker VARIABLE CONF PORT [LOG]: a broker on CONF, its pid in
# VARIABLE, its output added to LOG (broker.err), listening on PORT.
start_broker() {
  log=${4:-$WORK/broker.err}
  mosquitto -c "$2" >>"$log" 2>&1 &
  eval "$1=$!"
  i=0
  while [ $i -lt 100 ]; do
    port_open "$3" && return 0
    sleep 0.1
    i=$((i + 1))
  done
  fail "the broker did not start: $(cat "$log")"
  exit 1
}

# stop_broker VARIABLE: ends the broker whose pid VARIABLE holds.
stop_broker() {
  eval "pid=\$$1"
  kill "$pid"
  wait "$pid" 2>/dev/null
  eval "$1="
}

# wait_for FILE TEXT [SECONDS]: until FILE holds TEXT.
wait_for() {
  i=0
  while [ $i -lt $(( ${3:-10} * 10 )) ]; do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
    i=$((i + 1))
  done
  fail "no \"$2\" in $(basename "$1") within ${3:-10} s: $(tail -n 5 "$1" 2>/dev/null)"
  return 1
}

# last_is FILE TOPIC VALUE [SECONDS]: until the last message on TOPIC is VALUE.
last_is() {
  i=0
  while [ $i -lt $(( ${4:-10} * 10 )) ]; do
    [ "$(grep "^$2 " "$1" | tail -n 1)" = "$2 $3" ] && return 0
    sleep 0.1
    i=$((i + 1))
  done
  fail "the last $2 is not $3 within ${4:-10} s: $(grep "^$2 " "$1" | tail -n 3)"
  return 1
}
