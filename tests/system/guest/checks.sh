#!/bin/bash
# In the booted guest, with lpt-tools installed and stormlog enabled before
# the boot: what a user meets, in order, one PASS or FAIL line a check
# (NOTE lines for figures), DONE at the end. Overrides go to /run, so each
# step can take its own back.
set -u
DROPINS=/run/systemd/system/stormlog.service.d
STATE=/var/lib/private/stormlog
FAILED=0
trap 'echo "NOTE the checks ended, exit $?"' EXIT

pass() { echo "PASS $1"; }
fail() {
  echo "FAIL $1: $2"
  FAILED=1
}
show() { systemctl show -P "$2" "$1"; }
# A unit's journal of this boot, message text only.
journal() { journalctl -b -o cat --no-pager "$@" 2>/dev/null; }
# Polls `condition` (a shell command) every half second for up to `seconds`.
wait_for() {  # seconds condition
  _end=$(($(date +%s) + $1))
  while ! eval "$2"; do
    [ "$(date +%s)" -ge "$_end" ] && return 1
    sleep 0.5
  done
  return 0
}
reload() { systemctl daemon-reload; }
override() {  # unit name text
  mkdir -p "/run/systemd/system/$1.d"
  printf '%s\n' "$3" >"/run/systemd/system/$1.d/$2.conf"
  reload
}
drop_overrides() {  # unit
  rm -rf "/run/systemd/system/$1.d"
  reload
}
# A setting in /etc/default/NAME, as a user edits it (the file comes after
# the unit's Environment=); `restore NAME` puts the packaged file back.
setting() {  # name variable value
  [ -f "/etc/default/$1.packaged" ] || cp "/etc/default/$1" "/etc/default/$1.packaged"
  sed -i "s|^$2=.*|$2=$3|" "/etc/default/$1"
}
restore() {  # name
  mv "/etc/default/$1.packaged" "/etc/default/$1"
}
exe_of() { readlink "/proc/$(show "$1" MainPID)/exe" 2>/dev/null; }
# GET / on 127.0.0.1:PORT: the status line.
http_status() {  # port
  timeout 10 bash -c "exec 3<>/dev/tcp/127.0.0.1/$1 && printf 'GET / HTTP/1.0\r\nHost: x\r\n\r\n' >&3 && head -n 1 <&3" \
    2>/dev/null | tr -d '\r'
}

# --- The first start at boot: once, right, after the port's node.
check=first-start-at-boot
if [ "$(show stormlog ActiveState)" = active ] && [ "$(show stormlog NRestarts)" = 0 ]; then
  said=$(journal -u stormlog)
  if echo "$said" | grep -qE "permission denied|no such device|not permitted"; then
    fail $check "a refused start before: $said"
  elif ! echo "$said" | grep -q "logging LPT1 (378h, ppdev) into /var/lib/stormlog"; then
    fail $check "no start line: $said"
  else
    pass $check
  fi
else
  fail $check "$(systemctl status stormlog 2>&1 | head -n 20)"
fi
check=started-after-the-node
device=$(show dev-parport0.device ActiveEnterTimestampMonotonic)
start=$(show stormlog ExecMainStartTimestampMonotonic)
if [ "${device:-0}" -gt 0 ] && [ "$device" -le "$start" ]; then
  pass $check
else
  fail $check "dev-parport0.device active at ${device:-never}, the logger started at $start"
fi
check=readiness
ready=$(show stormlog ActiveEnterTimestampMonotonic)
status=$(show stormlog StatusText)
case $status in
  *" in "*".GEW, 0 since start") pass $check; echo "NOTE readiness $(((ready - start) / 1000)) ms after the start" ;;
  *) fail $check "status \"$status\"" ;;
esac
for unit in stormlog stormstat-web stormstat-watch; do
  echo "NOTE security $unit $(systemd-analyze security --no-pager "$unit" 2>/dev/null | tail -n 1) (RestrictRealtime=$(show $unit RestrictRealtime))"
done

# --- A node that is not group lp's: the message does not send the service,
# which is in group lp, to join it.
check=node-not-lps-told-as-such
chgrp root /dev/parport0
systemctl restart stormlog 2>/dev/null
wait_for 20 'journal -u stormlog -t stormlog -p err | grep -q "permission denied"'
said=$(journal -u stormlog -t stormlog -p err | grep "permission denied" | tail -n 1)
case $said in
  *"/dev/parport0: permission denied, though in group lp: the node is not group lp's yet"*) pass $check ;;
  *) fail $check "\"$said\"" ;;
esac
chgrp lp /dev/parport0
systemctl restart stormlog
wait_for 20 '[ "$(show stormlog ActiveState)" = active ]' || fail $check "not back: $(journal -u stormlog | tail -n 3)"

# --- Refused starts: at priority err in the journal, and not tried again.
check=refusal-is-an-error-not-retried
setting stormlog STORMLOG_PORT 2
systemctl restart stormlog 2>/dev/null
wait_for 20 '[ "$(show stormlog ActiveState)" = failed ]'
sleep 12  # past RestartSec
errors=$(journal -u stormlog -p err)
if [ "$(show stormlog ActiveState)" != failed ] || [ "$(show stormlog ExecMainStatus)" != 2 ]; then
  fail $check "$(show stormlog ActiveState), exit $(show stormlog ExecMainStatus)"
elif ! echo "$errors" | grep -q "stormlog: --port 2: there is no LPT2"; then
  fail $check "not at priority err: $(journal -u stormlog | tail -n 5)"
elif [ "$(show stormlog NRestarts)" != 0 ]; then
  fail $check "restarted $(show stormlog NRestarts) times"
else
  pass $check
fi
restore stormlog
systemctl reset-failed stormlog

# --- A folder elsewhere: the message names the unit's setting; the steps
# the settings file gives work.
folder_refused() {  # check text
  systemctl restart stormlog 2>/dev/null
  wait_for 20 '[ "$(show stormlog ActiveState)" = failed ]'
  said=$(journal -u stormlog -t stormlog -p err | tail -n 1)
  if [ "$(show stormlog ExecMainStatus)" != 5 ]; then
    fail "$1" "exit $(show stormlog ExecMainStatus): $said"
  elif ! echo "$said" | grep -qF "$2"; then
    fail "$1" "$said"
  else
    pass "$1"
  fi
  systemctl reset-failed stormlog
}
mkdir -p /srv/storm
setting stormlog STORMLOG_FOLDER /srv/storm
folder_refused folder-outside-read-only "override it (sudo systemctl edit stormlog) with ReadWritePaths=/srv/storm, and chgrp lp and chmod 2775 the folder"
override stormlog.service folder '[Service]
ReadWritePaths=/srv/storm'
folder_refused folder-outside-not-writable "chgrp lp and chmod 2775 the folder"
chgrp lp /srv/storm && chmod 2775 /srv/storm
check=folder-outside-as-advised
systemctl restart stormlog
if wait_for 20 '[ "$(show stormlog ActiveState)" = active ]' && [ -s /srv/storm/stormlog.runs ]; then
  pass $check
else
  fail $check "$(journal -u stormlog | tail -n 3)"
fi
mkdir -p /home/tester/Zorodavi && chown tester: /home/tester/Zorodavi
drop_overrides stormlog.service
setting stormlog STORMLOG_FOLDER /home/tester/Zorodavi
folder_refused folder-at-home-hidden "ProtectHome=tmpfs, BindPaths=/home/tester/Zorodavi and User="
override stormlog.service folder '[Service]
User=tester
ProtectHome=tmpfs
BindPaths=/home/tester/Zorodavi'
check=folder-at-home-as-advised
systemctl restart stormlog
if wait_for 20 '[ "$(show stormlog ActiveState)" = active ]' &&
  [ "$(stat -c %U /home/tester/Zorodavi/stormlog.runs 2>/dev/null)" = tester ]; then
  pass $check
else
  fail $check "$(journal -u stormlog | tail -n 3) $(ls -l /home/tester/Zorodavi)"
fi
drop_overrides stormlog.service
restore stormlog
systemctl restart stormlog

# --- On the bench with a storm: the watchdog ends a stopped logger, and
# the day file is whole and goes on after the restart.
day_file() { ls "$STATE"/*.GEW 2>/dev/null | tail -n 1; }
events() { [ -n "$(day_file)" ] && grep -c "=" "$(day_file)" || echo 0; }
whole() {  # file: the header and event lines only, each ended by CR LF
  ! LC_ALL=C grep -vqE $'^(Datum +Uhrzeit +in h +Staerke|[0-9]{4}/[0-9]{2}/[0-9]{2} @ [0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{3} +[0-9]+\\.[0-9]+ += +[0-9]+)\r$' "$1"
}
override stormlog.service bench '[Service]
Environment=LPT_BENCH=ports=378,storm=120'
systemctl restart stormlog
check=watchdog-restarts-a-stopped-logger
if ! wait_for 60 '[ "$(events)" -ge 3 ]'; then
  fail $check "no events on the bench: $(journal -u stormlog | tail -n 3)"
else
  before=$(show stormlog MainPID)
  restarts=$(show stormlog NRestarts)
  kill -STOP "$before"
  stopped=$(date +%s)
  if wait_for 90 '[ "$(show stormlog NRestarts)" -gt "$restarts" ] && [ "$(show stormlog ActiveState)" = active ]'; then
    echo "NOTE watchdog: back $(($(date +%s) - stopped)) s after SIGSTOP"
    if journal -u stormlog | grep -q "Watchdog timeout"; then pass $check; else fail $check "no watchdog timeout told"; fi
  else
    fail $check "$(show stormlog ActiveState) after 90 s: $(journal -u stormlog | tail -n 5)"
  fi
  check=day-file-whole-and-continued
  count=$(events)
  if wait_for 60 '[ "$(events)" -gt "$count" ]' && whole "$(day_file)"; then
    pass $check
  else
    fail $check "$(events) events; $(LC_ALL=C grep -vnE ' = ' "$(day_file)" | head -n 3)"
  fi
fi
check=back-after-a-stray-kill
before=$(show stormlog MainPID)
kill -TERM "$before"
if wait_for 30 '[ "$(show stormlog ActiveState)" = active ] && [ "$(show stormlog MainPID)" != "$before" ] && [ "$(show stormlog MainPID)" != 0 ]'; then
  pass $check
else
  fail $check "$(show stormlog ActiveState) $(journal -u stormlog | tail -n 3)"
fi
drop_overrides stormlog.service
systemctl restart stormlog

# --- The web page and the alert: skipped with a reason before the logger
# ever ran; then they read its folder through their binds.
systemctl stop stormlog
mv "$STATE" "$STATE.aside"
check=web-and-watch-before-the-logger-ever-ran
systemctl start stormstat-web stormstat-watch 2>/dev/null
sleep 2
for unit in stormstat-web stormstat-watch; do
  if [ "$(show $unit ActiveState)" != inactive ]; then
    fail $check "$unit $(show $unit ActiveState): $(journal -u $unit | tail -n 3)"
  elif ! journal -u $unit -p warning | grep -q "stormlog.service has never run on this PC"; then
    fail $check "$unit: no warning: $(journal -u $unit | tail -n 3)"
  else
    pass "$check $unit"
  fi
done
mv "$STATE.aside" "$STATE"
systemctl start stormlog
check=web-and-watch-read-the-logger-folder
systemctl start stormstat-web stormstat-watch
wait_for 20 '[ "$(http_status 8080)" = "HTTP/1.1 200 OK" ]'
got=$(http_status 8080)
if [ "$got" != "HTTP/1.1 200 OK" ]; then
  fail $check "GET / on 8080: \"$got\" $(journal -u stormstat-web | tail -n 3)"
elif [ "$(show stormstat-watch ActiveState)" != active ]; then
  fail $check "watch $(show stormstat-watch ActiveState): $(journal -u stormstat-watch | tail -n 3)"
else
  pass $check
fi
check=web-on-port-80-as-advised
setting stormstat-web STORMSTAT_WEB_LISTEN 127.0.0.1:80
override stormstat-web.service port80 '[Service]
AmbientCapabilities=CAP_NET_BIND_SERVICE
CapabilityBoundingSet=CAP_NET_BIND_SERVICE'
systemctl restart stormstat-web
wait_for 20 '[ "$(http_status 80)" = "HTTP/1.1 200 OK" ]'
got=$(http_status 80)
[ "$got" = "HTTP/1.1 200 OK" ] && pass $check || fail $check "\"$got\" $(journal -u stormstat-web | tail -n 3)"
drop_overrides stormstat-web.service
restore stormstat-web
systemctl restart stormstat-web

# --- An upgrade restarts the running units on the new programs.
check=upgrade-restarts-on-the-new-programs
before=""
for unit in stormlog stormstat-web stormstat-watch; do before="$before $(show $unit MainPID)"; done
if ! dpkg -i /root/lpt-tools-next.deb >/tmp/upgrade.log 2>&1; then
  fail $check "dpkg -i: $(cat /tmp/upgrade.log)"
else
  wrong=""
  for unit in stormlog stormstat-web stormstat-watch; do
    wait_for 20 "[ \"\$(show $unit ActiveState)\" = active ]"
    pid=$(show $unit MainPID)
    case " $before " in *" $pid "*) wrong="$wrong $unit:not-restarted" ;; esac
    case "$(exe_of $unit)" in *deleted*|"") wrong="$wrong $unit:$(exe_of $unit)" ;; esac
    [ "$(show $unit NeedDaemonReload)" = no ] || wrong="$wrong $unit:needs-daemon-reload"
  done
  [ -z "$wrong" ] && pass $check || fail $check "$wrong"
fi

# --- Removed, they stop; purged, no enable link; installed anew, not
# enabled and not started; the day files stay throughout.
check=remove-stops-them
dpkg -r lpt-tools >/tmp/remove.log 2>&1 || fail $check "dpkg -r: $(cat /tmp/remove.log)"
running=""
for unit in stormlog stormstat-web stormstat-watch; do
  state=$(show $unit ActiveState)
  [ "$state" = inactive ] || [ "$state" = failed ] || running="$running $unit:$state"
done
grep -qsx stormlog /proc/[0-9]*/comm && running="$running a-stormlog-process"
[ -z "$running" ] && pass $check || fail $check "$running"
check=purge-leaves-no-enable-link-and-keeps-the-data
dpkg -P lpt-tools >/tmp/purge.log 2>&1 || fail $check "dpkg -P: $(cat /tmp/purge.log)"
links=$(ls /etc/systemd/system/*.wants/stormlog.service /etc/systemd/system/*.wants/stormstat-*.service 2>/dev/null)
if [ -n "$links" ]; then
  fail $check "left: $links"
elif [ ! -s "$STATE/stormlog.runs" ] || [ "$(day_file)" = "" ]; then
  fail $check "the day files went: $(ls -la "$STATE" 2>&1)"
else
  pass $check
fi
check=fresh-install-not-enabled-not-started
dpkg -i /root/lpt-tools.deb >/tmp/install.log 2>&1 || fail $check "dpkg -i: $(cat /tmp/install.log)"
said=""
for unit in stormlog stormstat-web stormstat-watch; do
  [ "$(systemctl is-enabled $unit 2>&1)" = disabled ] || said="$said $unit:$(systemctl is-enabled $unit 2>&1)"
  [ "$(show $unit ActiveState)" = inactive ] || said="$said $unit:$(show $unit ActiveState)"
done
[ -z "$said" ] && pass $check || fail $check "$said"

echo DONE
