# Helpers of the shell tests that run the alert against a real mosquitto
# on 127.0.0.1; sourced, so POSIX sh. The caller defines fail() and WORK.

# need_mqtt_tools: exit 77 (skipped) naming the Debian package of a missing tool.
need_mqtt_tools() {
  for need in mosquitto:mosquitto mosquitto_sub:mosquitto-clients mosquitto_passwd:mosquitto python3:python3 "$@"; do
    tool=${need%%:*}
    command -v "$tool" >/dev/null 2>&1 || PATH=$PATH:/usr/sbin
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed (Debian: ${need#*:})"; exit 77; }
  done
}

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# port_open PORT: something listens there.
port_open() {
  python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 0.5).close()' \
    "$1" 2>/dev/null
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
