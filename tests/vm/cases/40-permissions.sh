# Who may reach the port, and what holds it: exit codes and messages of a
# refused start.
use_modules parport parport_pc ppdev

check user-outside-group-lp
refused tester porttest 10 "/dev/parport0: permission denied: join group lp"
passed

check direct-as-a-user
first_base=$(kernel_ports | head -n 1 | cut -d' ' -f2)
refused tester "LPT_ACCESS=direct porttest" 10 "LPT_ACCESS=direct: port ${first_base}H needs root: run it with sudo"
passed

check second-instance
start "$SCENARIO" lpuser porttest
if wait_for_text "Bitte wählen Sie"; then
  refused lpuser porttest 11 "/dev/parport0: the port is held"
fi
passed  # ends the first one with its pane

use_modules parport parport_pc ppdev lp
check lp-loaded
refused root porttest 11 "the printer driver lp holds it (unload it: sudo modprobe -r lp)"
passed
use_modules parport parport_pc ppdev
