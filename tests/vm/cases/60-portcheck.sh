# portcheck on the port at 0378h under both access paths. QEMU's port has
# no plug: the data register latches, no input follows the data lines, and
# that is the verdict, with exit code 3; the control lines are not touched.
# The port is put back as it was found. Without any port: exit code 4.
use_modules parport parport_pc ppdev

# portcheck's lines on stdout, its exit code in $WORK/portcheck.rc.
run_portcheck() {  # user command
  if [ "$1" = root ]; then
    timeout 60 sh -c "$2" </dev/null >"$WORK/portcheck.out" 2>"$WORK/portcheck.err"
  else
    timeout 60 su -s /bin/sh "$1" -c "$2" </dev/null >"$WORK/portcheck.out" 2>"$WORK/portcheck.err"
  fi
  echo $? >"$WORK/portcheck.rc"
}

expect_line() {  # text
  grep -qxF -- "$1" "$WORK/portcheck.out" || fail "no line \"$1\" in: $(cat "$WORK/portcheck.out" "$WORK/portcheck.err")"
}

expect_no_plug_verdict() {
  [ "$(cat "$WORK/portcheck.rc")" = 3 ] || fail "exit code $(cat "$WORK/portcheck.rc"), expected 3"
  expect_line "Checking LPT$(lpt_of 378) at 0378h"
  expect_line "Data register, 00h FFh 55h AAh: passed"
  expect_line "Data register, walking one: passed"
  expect_line "Data register, walking zero: passed"
  grep -q "^Control register" "$WORK/portcheck.out" && fail "the control step ran without a plug: $(cat "$WORK/portcheck.out")"
  grep -q "^Loopback plug: none (no input follows D0..D4); inputs read [0-9A-F][0-9A-F]h: " \
    "$WORK/portcheck.out" || fail "no line on the missing plug in: $(cat "$WORK/portcheck.out")"
  # QEMU's port holds Paper end and Busy low: named, but still no plug.
  grep -qE "^Verdict: no loopback plug(, inputs held low)?: only the data register was tested\$" "$WORK/portcheck.out" ||
    fail "no verdict of a missing plug in: $(cat "$WORK/portcheck.out")"
}

check portcheck-ppdev-no-plug
run_portcheck lpuser "portcheck --port $(lpt_of 378)"
expect_no_plug_verdict
grep -q "^Port restored: data [0-9A-F][0-9A-F]h, control [0-9A-F][0-9A-F]h (control as the driver's copy)\$" \
  "$WORK/portcheck.out" || fail "no ppdev restore line in: $(cat "$WORK/portcheck.out")"
expect_data_lines_drive 378 "after portcheck"
passed

check portcheck-direct-no-plug-port-put-back
set_register 378 data 3C
set_register 378 control 05
run_portcheck root "SUDO_UID=1001 SUDO_GID=1001 LPT_ACCESS=direct portcheck --port $(lpt_of 378)"
expect_no_plug_verdict
expect_line "Port restored: data 3Ch, control 05h"
expect_register 378 data 3C "after portcheck"
expect_register 378 control C5 "after portcheck"
passed

# No port driver at all: no port, its own exit code, and still a verdict.
use_modules
check portcheck-no-port
run_portcheck lpuser "portcheck --port 1"
[ "$(cat "$WORK/portcheck.rc")" = 4 ] || fail "exit code $(cat "$WORK/portcheck.rc"), expected 4"
expect_line "No parallel port installed (the kernel lists none)"
expect_line "Verdict: no port: nothing was checked"
grep -qF "portcheck: no /dev/parport* and no port in /proc/sys/dev/parport: load parport_pc and ppdev" \
  "$WORK/portcheck.err" || fail "no word on the drivers: $(cat "$WORK/portcheck.err")"
passed
