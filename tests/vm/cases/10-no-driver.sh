# No port driver loaded: the programs find no port, say so and end with 0,
# followed on standard error by the drivers to load (portcheck: 60-portcheck).
# With parport_pc but without ppdev there is a port but no device node.
use_modules
hint="no /dev/parport* and no port in /proc/sys/dev/parport: load parport_pc and ppdev"
for program in porttest ifctest stormlog; do
  check "no-driver-$program"
  start "$SCENARIO" root "$program"
  wait_for_text "Keine parallele Schnittstelle vorhanden" && wait_for_exit 0
  grep -qF "$program: $hint (sudo modprobe parport_pc ppdev)" "$WORK/$SCENARIO.err" ||
    fail "no word on the drivers: $(cat "$WORK/$SCENARIO.err")"
  passed
done

use_modules parport parport_pc
check parport_pc-without-ppdev
[ -e /proc/sys/dev/parport/parport0/base-addr ] || fail "the kernel lists no port"
for program in porttest ifctest stormlog; do
  refused root "$program" 12 "/dev/parport0: no such device: load the ppdev module (sudo modprobe ppdev)"
done
passed
