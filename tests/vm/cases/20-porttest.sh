# porttest on the port at 0378h under both access paths: the kernel's ports in the
# dialog, the last one offered; data bits, the typed byte and the four
# control lines reach the port, as the port helper reads it from outside.
use_modules parport parport_pc ppdev

# The kernel's ports listed, the last offered; the one at 0378h chosen.
choose_378() {
  choose_port 378 && wait_for_text "Datenbyteinhalt LPT$(lpt_of 378):"
}

# 165 typed, then D0 flipped: the screen and the port agree.
data_reaches_port() {
  keys d b
  keys -l 165
  keys Enter
  wait_for_text '$A5 10100101' || return 1
  expect_register 378 data A5 "d b 165"
  keys d 0
  wait_for_text '$A4 10100100' || return 1
  expect_register 378 data A4 "d 0"
}

# Strobe, Autofeed, Init and SLCTIN flipped in turn, from what the port
# holds: each reaches the port's control register, and the data lines keep
# driving.
control_reaches_port() {
  _control=$((0x$(register 378 control) & 0x0F))
  for _step in "s 1" "a 2" "i 4" "l 8"; do
    set -- $_step
    _control=$((_control ^ $2))
    keys "$1"
    wait_for_text "$(printf '$%02X 0000' "$_control")" || return 1
    _got=$((0x$(register 378 control) & 0x0F))
    [ "$_got" = "$_control" ] || fail "key $1: control lines $(printf %X "$_got"), expected $(printf %X "$_control")"
  done
  expect_data_lines_drive 378 "control keys"
}

# The claim writes the control register, the start leaves the data alone.
check porttest-ppdev-member-of-lp
set_register 378 data 3C
start "$SCENARIO" lpuser porttest
if choose_378 && wait_for_text '$3C 00111100'; then
  expect_register 378 data 3C "ppdev start"
  data_reaches_port && control_reaches_port
  # Interrupt enable is the driver's: R changes the screen, not the port.
  _irq=$((0x$(register 378 control) & 0x10))
  keys r
  wait_for_text "Yes"
  [ $((0x$(register 378 control) & 0x10)) = "$_irq" ] || fail "R changed control bit 4 through ppdev"
fi
keys F10
wait_for_exit 0
passed

check porttest-direct-passive-start-root-given-up-every-bit
set_register 378 data 3C
set_register 378 control 04
start "$SCENARIO" root "SUDO_UID=1000 SUDO_GID=1000 LPT_ACCESS=direct porttest"
if choose_378 && wait_for_text '$3C 00111100'; then
  expect_register 378 data 3C "direct start"
  expect_register 378 control C4 "direct start"
  expect_uids porttest 1000 "the sudo user"
  data_reaches_port && control_reaches_port
  keys r
  wait_for_text "Yes"
  [ $((0x$(register 378 control) & 0x10)) != 0 ] || fail "R did not set control bit 4"
fi
keys F10
wait_for_exit 0
passed
