# portcheck on the port at 0378h under both access paths. QEMU's port has
# no plug: the registers latch, no input follows the data lines, and that
# is the verdict, with exit code 1. The port is put back as it was found.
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

expect_no_plug_verdict() {  # control-line
  [ "$(cat "$WORK/portcheck.rc")" = 1 ] || fail "exit code $(cat "$WORK/portcheck.rc"), expected 1"
  expect_line "Checking LPT$(lpt_of 378) at 0378h"
  expect_line "Data register, 00h FFh 55h AAh: passed"
  expect_line "Data register, walking one: passed"
  expect_line "Data register, walking zero: passed"
  expect_line "$1"
  expect_line "Loopback plug: no loopback plug found (no input follows D0..D4)"
  expect_line "Verdict: no loopback plug: the registers passed, the lines were not tested"
}

check portcheck-ppdev-no-plug
run_portcheck lpuser "portcheck --port $(lpt_of 378)"
expect_no_plug_verdict "Control register bits 0..3: passed (ppdev: read from the driver's copy, not from the port)"
expect_data_lines_drive 378 "after portcheck"
passed

check portcheck-direct-no-plug-port-put-back
set_register 378 data 3C
set_register 378 control 05
run_portcheck root "SUDO_UID=1001 SUDO_GID=1001 LPT_ACCESS=direct portcheck --port $(lpt_of 378)"
expect_no_plug_verdict "Control register bits 0..3: passed"
expect_line "Port restored: data 3Ch, control 05h"
expect_register 378 data 3C "after portcheck"
expect_register 378 control C5 "after portcheck"
passed
