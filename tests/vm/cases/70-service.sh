# stormlog --service as a service manager would run it: as lpuser (group
# lp) through ppdev, with the notify socket of vm_notifyhelper standing for
# systemd. QEMU's port cannot raise its status lines on demand, so no
# strikes: the start line, READY=1 after the claim, keep-alives, and a clean
# end by SIGTERM with the run log's record of it.
use_modules parport parport_pc ppdev

check service-ppdev-as-lp-member
lpt=$(lpt_of 378)
folder=/home/lpuser/Zorodavi
rm -f "$folder/stormlog.runs"
vm_notifyhelper /tmp/stormlog.notify 60 >"$WORK/notify.log" &
helper=$!
_i=0
until grep -qs listening "$WORK/notify.log" || [ $_i -ge 50 ]; do sleep 0.1; _i=$((_i + 1)); done
(
  su -s /bin/sh lpuser -c "NOTIFY_SOCKET=/tmp/stormlog.notify WATCHDOG_USEC=1000000 \
    stormlog --service --port $lpt --folder $folder" >"$WORK/service.out" 2>"$WORK/service.err" </dev/null
  echo $? >"$WORK/service.rc"
) &
_i=0
until grep -q "READY=1" "$WORK/notify.log" || [ $_i -ge 150 ]; do sleep 0.1; _i=$((_i + 1)); done
grep -q "READY=1|STATUS=0 events in " "$WORK/notify.log" || fail "no READY=1: $(cat "$WORK/notify.log") $(cat "$WORK/service.err")"
grep -qx "stormlog: logging LPT$lpt (378h, ppdev) into $folder; poll rest 0 us; scheduling other; watchdog 1 s" "$WORK/service.out" ||
  fail "start line: $(cat "$WORK/service.out")"
expect_uids stormlog 1001 "lpuser, no root at all"
expect_register 378 data 70 "select line 14 latched, as on the screen"
sleep 2
[ "$(grep -c "WATCHDOG=1" "$WORK/notify.log")" -ge 2 ] || fail "no keep-alives in 2 s: $(cat "$WORK/notify.log")"
kill -TERM "$(pid_of stormlog)"
_i=0
until [ -f "$WORK/service.rc" ] || [ $_i -ge 100 ]; do sleep 0.1; _i=$((_i + 1)); done
[ "$(cat "$WORK/service.rc" 2>/dev/null)" = 0 ] || fail "exit code $(cat "$WORK/service.rc" 2>/dev/null) after SIGTERM"
wait "$helper"
grep -q "STOPPING=1" "$WORK/notify.log" || fail "no STOPPING=1: $(cat "$WORK/notify.log")"
tail -n 1 "$WORK/service.out" | grep -qx "stormlog: ended by signal TERM, 0 events logged" ||
  fail "last line: $(tail -n 1 "$WORK/service.out")"
sed 's/^[^ ]* //' "$folder/stormlog.runs" >"$WORK/runs"
printf 'start LPT%s 378h ppdev\nend LPT%s 378h signal TERM\n' "$lpt" "$lpt" | cmp -s - "$WORK/runs" ||
  fail "run log: $(cat "$folder/stormlog.runs")"
# QEMU's idle port may show Error high: then that, and only that, is told.
if [ -s "$WORK/service.err" ]; then
  grep -qvE "^Error line (held high since|low again at) " "$WORK/service.err" &&
    fail "error lines: $(cat "$WORK/service.err")"
fi
passed
