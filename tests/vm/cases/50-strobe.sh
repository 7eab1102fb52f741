# Strobe puts the data byte out: QEMU writes each strobed byte of the port
# at 0278h to its output file, which the host compares. No other case
# touches that port's control register.
use_modules parport parport_pc ppdev

check strobe-on-0278h
start "$SCENARIO" root porttest
if choose_port 278 && wait_for_text "Datenbyteinhalt LPT$(lpt_of 278):"; then
  for byte in 165 90; do
    keys d b
    keys -l "$byte"
    keys Enter
    wait_for_text "$(printf '$%02X ' "$byte")" || break
    keys s
    wait_for_text '$0D 00001101' || break  # the claim left 0Ch
    keys s
    wait_for_text '$0C 00001100' || break
  done
fi
keys F10
wait_for_exit 0
expect_output A55A
passed
