# Helpers for the cases of the emulated PC (busybox sh). Each file in
# /vm/cases is sourced in a subshell of its own, after tmux_lib.sh (tm,
# keys, run_in_pane, screen, wait_for_text, wait_for_exit, fail, finish),
# with these on top. A case names its checks with `check NAME` (a tmux
# session name: letters, digits, - and _); each check
# prints "PASS [NAME]" at `passed` unless a fail came since, and every fail
# prints "FAIL [NAME]: why" with the screen.
#
# Users: root; tester (uid 1000, not in group lp); lpuser (uid 1001, in lp).
# Ports: QEMU's two ISA ports at 0378h and 0278h; what is strobed out on
# 0278h lands in a file the host compares (expect_output). The kernel numbers
# them as it finds them (on QEMU's ACPI tables 0278h comes first), and the
# programs show parportN as LPT(N+1): `lpt_of 378` gives that number.

MODULE_DIR=/lib/modules/vm
ALL_MODULES="lp ppdev parport_pc parport"  # each before what it depends on

run_case() {  # case-file
  (
    . /vm/tmux_lib.sh
    e2e_begin "$(basename "$1" .sh)"
    case_started "$(basename "$1" .sh)"
    # run.sh NAME USER COMMAND: the command as that user, its errors kept
    # in this case's folder (the pane's shell has no WORK of its own).
    write_runner <<RUN
if [ "\$2" = root ]; then
  sh -c "\$3" 2>"$WORK/\$name.err"
else
  su -s /bin/sh "\$2" -c "\$3" 2>"$WORK/\$name.err"
fi
RUN
    . "$1"
    finish
    echo "CASE-DONE $(basename "$1" .sh)"
  )
}

check() {  # name
  finish
  SCENARIO=$1
  _failures_before=$FAILURES
}

passed() {
  [ "$FAILURES" = "$_failures_before" ] && echo "PASS [$SCENARIO]"
  finish
}

loaded() { grep -q "^$1 " /proc/modules; }

# Loads and unloads drivers until exactly these are loaded. The ppdev nodes
# get group lp, as udev gives them on a Debian system.
use_modules() {  # module...
  for _m in $ALL_MODULES; do
    case " $* " in *" $_m "*) ;; *) ! loaded "$_m" || rmmod "$_m" || fail "rmmod $_m" ;; esac
  done
  for _m in parport parport_pc ppdev lp; do
    case " $* " in *" $_m "*) loaded "$_m" || insmod "$MODULE_DIR/$_m.ko" || fail "insmod $_m" ;; esac
  done
  for _node in /dev/parport*; do
    [ -e "$_node" ] || continue
    chgrp lp "$_node" && chmod 660 "$_node"
  done
}

# The kernel's ports: "N BASE" a line, BASE in upper-case hex.
kernel_ports() {
  for _file in /proc/sys/dev/parport/parport*/base-addr; do
    [ -r "$_file" ] || continue
    _n=${_file#/proc/sys/dev/parport/parport}
    printf '%s %04X\n' "${_n%%/*}" "$(cut -f1 "$_file")"
  done
}

lpt_of() {  # base-hex
  kernel_ports | awk -v base="$(printf %04X 0x$1)" '$2 == base { print $1 + 1 }'
}

# The port dialog lists the kernel's ports, offers the last one, and takes
# the one at BASE.
choose_port() {  # base-hex
  wait_for_text "Bitte wählen Sie :" || return 1
  _count=$(kernel_ports | wc -l)
  screen | grep -qF "Anzahl der parallelen Schnittstellen : $_count" || fail "the dialog does not list $_count ports"
  kernel_ports | while read -r _n _base; do
    screen | grep -qE "Adresse von LPT$((_n + 1)) : +${_base}H" || fail "no LPT$((_n + 1)) at ${_base}H"
  done
  screen | grep -qF "Bitte wählen Sie :     $_count" || fail "LPT$_count, the last port, is not offered"
  _lpt=$(lpt_of "$1")
  [ -n "$_lpt" ] || { fail "the kernel has no port at $1"; return 1; }
  keys "$_lpt" Enter
}

# A program in a pane of its own: `start NAME USER 'COMMAND'`.
start() {
  SCENARIO=$1
  run_in_pane "$1 $2 '$3'"
}

# A program that must refuse to start: its exit code and its one line.
refused() {  # user command expected-code expected-text
  if [ "$1" = root ]; then
    timeout 20 sh -c "$2" </dev/null >"$WORK/refused.out" 2>"$WORK/refused.err"
  else
    timeout 20 su -s /bin/sh "$1" -c "$2" </dev/null >"$WORK/refused.out" 2>"$WORK/refused.err"
  fi
  _rc=$?
  [ "$_rc" = "$3" ] || fail "$2 as $1: exit code $_rc, expected $3 ($(cat "$WORK/refused.err"))"
  grep -qF -- "$4" "$WORK/refused.err" || fail "$2 as $1: \"$(cat "$WORK/refused.err")\", expected \"$4\""
}

# What the port at BASE holds, read by the test's own helper: `register
# BASE data|status|control` prints the byte in hex.
register() {
  vm_porthelper "$1" | sed -n "s/.*$2 \([0-9A-F][0-9A-F]\).*/\1/p"
}

expect_register() {  # base register expected-hex what
  _got=$(register "$1" "$2")
  [ "$_got" = "$3" ] || fail "$4: $2 register of $1 holds $_got, expected $3"
}

# Control bit 5 set turns the data lines to input.
expect_data_lines_drive() {  # base what
  _control=$(register "$1" control)
  [ $((0x$_control & 0x20)) = 0 ] || fail "$2: control $_control has bit 5 set: the data lines are inputs"
}

# The port helper writes a register before a program starts.
set_register() { vm_porthelper "$1" "$2" "$3" || fail "vm_porthelper $*"; }

# The process of a running program, and the user ids it runs with.
pid_of() { pidof "$1" | cut -d' ' -f1; }
uids_of() { sed -n 's/^Uid:[[:space:]]*//p' "/proc/$1/status" | tr -s '[:space:]' ' ' | sed 's/ $//'; }

# Root given up after ioperm: real, effective, saved and file system uid.
expect_uids() {  # program uid why
  _pid=$(pid_of "$1")
  [ -n "$_pid" ] || { fail "$1 is not running"; return 1; }
  [ "$(uids_of "$_pid")" = "$2 $2 $2 $2" ] || fail "$1 runs with uids '$(uids_of "$_pid")', expected $2 ($3)"
}

# The host compares the output file of the port at 0278h with these bytes
# once the guest is off (the file lives outside it).
expect_output() {  # hex-bytes
  echo "EXPECT-OUTPUT [$SCENARIO] 0278 $1"
}

# Cases named in the console as the guest goes, with its uptime; one that
# breaks off (a shell error) never says CASE-DONE, which the host notices.
case_started() { echo "CASE $1 at $(cut -d' ' -f1 /proc/uptime) s"; }
