# The programs on GPIO lines (LPT_ACCESS=gpio) against the kernel's GPIO
# simulator: a 17-line chip made through configfs stands for the header.
# A line's `value` shows what the program drives; its `pull` is the level
# the test puts on an input. The map is shuffled, so a line taken for
# another shows. Known traps of the simulator: an edge made before the
# program's interrupt is armed is lost (armed waits for /proc/interrupts);
# pull writes faster than its irq work merge into one edge (each edge is
# waited for); a released line goes back to its pull.
if [ -e /vm/gpio-skip ]; then
  echo "SKIP [gpio]: $(cat /vm/gpio-skip)"
  return 0
fi
use_modules
if [ -e "$MODULE_DIR/configfs.ko" ] && ! loaded configfs; then
  insmod "$MODULE_DIR/configfs.ko" || fail "insmod configfs"
fi
insmod "$MODULE_DIR/gpio-sim.ko" || fail "insmod gpio-sim"
mount -t configfs configfs /sys/kernel/config 2>/dev/null
SIMCFG=/sys/kernel/config/gpio-sim/lpt
mkdir -p "$SIMCFG/bank0"
echo 17 >"$SIMCFG/bank0/num_lines"
echo lpt-header >"$SIMCFG/bank0/label"
echo 1 >"$SIMCFG/live"
CHIP=$(cat "$SIMCFG/bank0/chip_name")
SIM=/sys/devices/platform/$(cat "$SIMCFG/dev_name")/$CHIP
[ -d "$SIM/sim_gpio16" ] || fail "no simulated chip of 17 lines: $(ls "$SIM" 2>&1)"

LINES="D0=3 D1=0 D2=5 D3=1 D4=7 D5=2 D6=9 D7=4 Strobe=6 Autofeed=8 Init=10 SelectIn=11
Error=14 Select=12 PaperEnd=13 Ack=16 Busy=15"
MAP="$CHIP:$(echo $LINES | tr ' ' ',')"
GPIO="LPT_ACCESS=gpio LPT_GPIO=$MAP"

offset_of() { echo $LINES | tr ' ' '\n' | sed -n "s/^$1=//p"; }
value_of() { cat "$SIM/sim_gpio$(offset_of "$1")/value"; }
pull() { echo "pull-$2" >"$SIM/sim_gpio$(offset_of "$1")/pull"; }  # line up|down

expect_values() {  # "LINE=LEVEL ..." what
  for _pair in $1; do
    _got=$(value_of "${_pair%=*}")
    [ "$_got" = "${_pair#*=}" ] || fail "$2: ${_pair%=*} at $_got, expected ${_pair#*=}"
  done
}

# The interrupts of Error's edges so far (the program's consumer name is
# lpt); -1 while no program has asked for them.
edge_irqs() { awk '$NF == "lpt" { n = $2 } END { print (n == "" ? -1 : n) }' /proc/interrupts; }

armed() {
  _i=0
  until [ "$(edge_irqs)" -ge 0 ] || [ $_i -ge 200 ]; do sleep 0.05; _i=$((_i + 1)); done
  [ "$(edge_irqs)" -ge 0 ] || fail "Error's edge interrupt never armed: $(cat /proc/interrupts)"
}

error_edge() {  # up|down
  _before=$(edge_irqs)
  pull Error "$1"
  _i=0
  until [ "$(edge_irqs)" -gt "$_before" ] || [ $_i -ge 200 ]; do sleep 0.01; _i=$((_i + 1)); done
  [ "$(edge_irqs)" -gt "$_before" ] || fail "no edge after Error pull-$1"
}

pulse() { error_edge up && error_edge down; }

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# Processor time of a program over 3 s at rest, in clock ticks (100 a
# second): a poll loop takes all 300.
idle_ticks() {  # pid
  _t0=$(cpu_ticks "$1")
  sleep 3
  echo $(($(cpu_ticks "$1") - _t0))
}

DAY_LINE='^[0-9]{4}/[0-9]{2}/[0-9]{2} @ [0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{3} +[0-9]+\.[0-9]{6}  = +85'

# The count lines' pulls give the receiver's count: Select, Ack high,
# Paper end low, Busy high (read inverted) make 5 in both halves, 55h & 7Fh.
preset_count() { pull Select up; pull PaperEnd down; pull Ack up; pull Busy up; pull Error down; }

check gpio-refusals
refused root "LPT_ACCESS=gpio LPT_GPIO=$CHIP:D0=3 porttest" 2 "LPT_GPIO: no offset for D1"
refused root "LPT_ACCESS=gpio LPT_GPIO=$MAP,D0=7 porttest" 2 "LPT_GPIO: D0 is given twice"
refused root "LPT_ACCESS=gpio LPT_GPIO=$MAP,Strobe2=20 porttest" 2 "LPT_GPIO: unknown line 'Strobe2'"
refused root "LPT_ACCESS=gpio LPT_GPIO=$(echo "$MAP" | sed 's/Busy=15/Busy=17/') porttest" 2 \
  "LPT_GPIO: Busy=17: chip $CHIP has the lines 0..16 only"
refused root "LPT_ACCESS=gpio LPT_GPIO=$(echo "$MAP" | sed "s/^$CHIP/gpiochip99/") porttest" 12 \
  "LPT_GPIO: no GPIO chip gpiochip99: gpiodetect"
refused tester "$GPIO porttest" 10 "LPT_GPIO: chip $CHIP: permission denied"
passed

check gpio-porttest-keys-reach-lines
# The map as a file, the chip named by its label.
{
  echo "# the board on the header"
  echo "lpt-header:"
  echo "$LINES" | sed 's/ /, /g'
} >/tmp/gpio.conf
start "$SCENARIO" root "LPT_ACCESS=gpio LPT_GPIO=/tmp/gpio.conf porttest"
if wait_for_text "Nur 1 parallele Schnittstelle vorhanden"; then
  keys J Enter
  wait_for_text "Adresse von LPT1 : " && screen | grep -q "Adresse von LPT1 : .*0A00H" ||
    fail "LPT1 is not listed at 0A00H"
  keys Enter
fi
if wait_for_text "Datenbyteinhalt LPT1:" && wait_for_text '12 $0C 00001100'; then
  expect_values "D0=0 D1=0 D2=0 D3=0 D4=0 D5=0 D6=0 D7=0 Strobe=1 Autofeed=1 Init=1 SelectIn=0" "at the start"
  keys d b
  keys -l 165
  keys Enter
  wait_for_text '$A5 10100101' &&
    expect_values "D0=1 D1=0 D2=1 D3=0 D4=0 D5=1 D6=0 D7=1" "d b 165"
  # Strobe, Autofeed and Select-In are inverted by the port, Init is not.
  keys s && wait_for_text '$0D 00001101' && expect_values "Strobe=0 Autofeed=1 Init=1 SelectIn=0" "s"
  keys a && wait_for_text '$0F 00001111' && expect_values "Strobe=0 Autofeed=0 Init=1 SelectIn=0" "a"
  keys i && wait_for_text '$0B 00001011' && expect_values "Strobe=0 Autofeed=0 Init=0 SelectIn=0" "i"
  keys l && wait_for_text '$03 00000011' && expect_values "Strobe=0 Autofeed=0 Init=0 SelectIn=1" "l"
  # Busy is inverted by the port.
  pull Error up; pull Select down; pull PaperEnd up; pull Ack down; pull Busy down
  wait_for_text '$A8 10101000'
  pull Error down; pull Select up; pull PaperEnd down; pull Ack up; pull Busy up
  wait_for_text '$50 01010000'
  refused root "$GPIO portcheck --port 1" 11 "are held by another program or a driver"
fi
keys F10
wait_for_exit 0
passed

check gpio-ifctest-data-byte-root-given-up
start "$SCENARIO" root "SUDO_UID=1001 SUDO_GID=1001 $GPIO ifctest"
if wait_for_text "Nur 1 parallele Schnittstelle vorhanden"; then
  keys J Enter
  wait_for_text "Bitte wählen Sie :" && keys Enter
fi
if wait_for_text "Testprogramm für LPT-Interface"; then
  keys d b
  keys -l 192
  keys Enter
  wait_for_text '$C0 11000000' && expect_values "D0=0 D1=0 D2=0 D3=0 D4=0 D5=0 D6=1 D7=1" "d b 192"
  expect_uids ifctest 1001 "the sudo user, once the lines are ours"
fi
keys F10
wait_for_exit 0
passed

check gpio-logger-service-burst
preset_count
folder=/root/Zorodavi
rm -f "$folder"/*.GEW "$folder/stormlog.runs"
(
  sh -c "$GPIO stormlog --service --port 1 --folder $folder" >"$WORK/gpio-service.out" 2>"$WORK/gpio-service.err" </dev/null
  echo $? >"$WORK/gpio-service.rc"
) &
_i=0
until grep -q "logging" "$WORK/gpio-service.out" 2>/dev/null || [ $_i -ge 100 ]; do sleep 0.1; _i=$((_i + 1)); done
grep -q "^stormlog: logging LPT1 (A00h, gpio) into $folder; waits on Error's edges; " "$WORK/gpio-service.out" ||
  fail "start line: $(cat "$WORK/gpio-service.out" "$WORK/gpio-service.err")"
armed
pid=$(pid_of stormlog)
ticks=$(idle_ticks "$pid")
echo "NOTE [$SCENARIO]: the service at rest took $ticks of 300 ticks in 3 s"
[ "$ticks" -le 6 ] || fail "the service at rest took $ticks of 300 ticks in 3 s"
pulses=20
t0=$(cpu_ticks "$pid")
n=0
while [ $n -lt $pulses ]; do pulse || break; n=$((n + 1)); done
_i=0
until [ "$(grep -c ' strength ' "$WORK/gpio-service.out")" -ge $pulses ] || [ $_i -ge 100 ]; do
  sleep 0.1
  _i=$((_i + 1))
done
echo "NOTE [$SCENARIO]: $pulses pulses took the service $(($(cpu_ticks "$pid") - t0)) ticks"
logged=$(grep -c ' strength ' "$WORK/gpio-service.out")
[ "$logged" = $pulses ] || fail "$logged events told for $pulses pulses: $(cat "$WORK/gpio-service.out")"
[ "$(grep -c ' strength 85 waits ' "$WORK/gpio-service.out")" = $pulses ] ||
  fail "not every event has strength 85: $(cat "$WORK/gpio-service.out")"
day=$(ls "$folder"/*.GEW 2>/dev/null | head -n 1)
[ "$(tr -d '\r' <"$day" | grep -cE "$DAY_LINE")" = $pulses ] ||
  fail "day file $day: $(cat "$day" 2>&1)"
tr -d '\r' <"$day" | head -n 1 | grep -qx "Datum        Uhrzeit        in h          Staerke" || fail "no header in $day"
# A storm: 2-ms pulses 20 a second (the bench's storm=1200), each edge
# waited for.
storm=100
t0=$(cpu_ticks "$pid")
vm_gpiostorm "$SIM/sim_gpio$(offset_of Error)/pull" lpt $storm 2000 48000 >"$WORK/storm.out" 2>&1 ||
  fail "the storm: $(cat "$WORK/storm.out")"
_i=0
until [ "$(grep -c ' strength ' "$WORK/gpio-service.out")" -ge $((pulses + storm)) ] || [ $_i -ge 50 ]; do
  sleep 0.1
  _i=$((_i + 1))
done
logged=$(($(grep -c ' strength 85 ' "$WORK/gpio-service.out") - pulses))
echo "NOTE [$SCENARIO]: storm: $(cat "$WORK/storm.out"), $logged logged, the service took $(($(cpu_ticks "$pid") - t0)) ticks"
[ "$logged" = $storm ] || fail "$logged of $storm storm pulses logged with strength 85"
kill -TERM "$pid"
_i=0
until [ -f "$WORK/gpio-service.rc" ] || [ $_i -ge 100 ]; do sleep 0.1; _i=$((_i + 1)); done
[ "$(cat "$WORK/gpio-service.rc" 2>/dev/null)" = 0 ] || fail "exit code $(cat "$WORK/gpio-service.rc" 2>/dev/null)"
passed

check gpio-logger-screen-sleeps-on-the-edge
preset_count
rm -f "$folder"/*.GEW
start "$SCENARIO" root "$GPIO stormlog"
if wait_for_text "Nur 1 parallele Schnittstelle vorhanden"; then
  keys J Enter
  wait_for_text "Bitte wählen Sie :" && keys Enter
fi
if wait_for_text "Blitzereignisse"; then
  armed
  # The moment is the rise's: the pulse's second stands in the line.
  before=$(date +%H%M%S)
  pulse && pulse && pulse
  after=$(date +%H%M%S)
  _i=0
  until [ "$(cat "$folder"/*.GEW 2>/dev/null | grep -c '=  85')" -ge 3 ] || [ $_i -ge 100 ]; do
    sleep 0.1
    _i=$((_i + 1))
  done
  day=$(ls "$folder"/*.GEW 2>/dev/null | head -n 1)
  [ "$(tr -d '\r' <"$day" | grep -cE "$DAY_LINE")" = 3 ] || fail "day file: $(cat "$day" 2>&1)"
  # The Error level on the screen is the line's again at once, not after
  # the next second's look.
  _i=0
  until row 10 | grep -q "^││lo " || [ $_i -ge 4 ]; do sleep 0.1; _i=$((_i + 1)); done
  row 10 | grep -q "^││lo " || fail "Error still shown high after the pulses"
  stamp=$(tr -d '\r' <"$day" | tail -n 1 | cut -c14-21 | tr -d :)
  [ "$stamp" -ge "$before" ] && [ "$stamp" -le "$after" ] || fail "stamp $stamp outside the pulses' $before..$after"
  ticks=$(idle_ticks "$(pid_of stormlog)")
  echo "NOTE [$SCENARIO]: the screen logger at rest took $ticks of 300 ticks in 3 s"
  [ "$ticks" -le 6 ] || fail "the screen logger at rest took $ticks of 300 ticks in 3 s"
fi
keys F10
wait_for_exit 0
passed

# portcheck's plug: wires of the test's helper, each input's pull following
# its output. The simulator tells no output change and the helper looks
# every 200 us, so the map gives the inputs 50 ms to settle (an emulated PC
# on a loaded machine is slow).
WIRES="$(offset_of D0):$(offset_of Error) $(offset_of D1):$(offset_of Select) \
$(offset_of D2):$(offset_of PaperEnd) $(offset_of D3):$(offset_of Ack) $(offset_of D4):$(offset_of Busy)"

run_portcheck_on_wires() {  # wires
  vm_gpiowire "$SIM" $1 >"$WORK/wire.out" 2>&1 &
  _wire=$!
  _i=0
  until grep -qs "^wired" "$WORK/wire.out" || [ $_i -ge 50 ]; do sleep 0.1; _i=$((_i + 1)); done
  timeout 120 sh -c "$GPIO,settle=50000 portcheck --port 1" </dev/null >"$WORK/portcheck.out" 2>&1
  echo $? >"$WORK/portcheck.rc"
  kill "$_wire"
  wait "$_wire" 2>/dev/null
}

expect_portcheck() {  # exit-code line...
  [ "$(cat "$WORK/portcheck.rc")" = "$1" ] || fail "exit code $(cat "$WORK/portcheck.rc"), expected $1: $(cat "$WORK/portcheck.out")"
  shift
  for _line in "$@"; do
    grep -qxF -- "$_line" "$WORK/portcheck.out" || fail "no line \"$_line\" in: $(cat "$WORK/portcheck.out")"
  done
}

check gpio-portcheck-passes-with-wires
run_portcheck_on_wires "$WIRES"
expect_portcheck 0 "Checking LPT1 at 0A00h" "Control register bits 0..3: passed" "D2 -> pin 12 Paper end: passed" \
  "Verdict: passed"
passed

check gpio-portcheck-names-a-broken-wire
pull PaperEnd down
run_portcheck_on_wires "$(echo "$WIRES" | tr ' ' '\n' | grep -v "^$(offset_of D2):")"
expect_portcheck 1 "D2 -> pin 12 Paper end: stuck low" "D0 -> pin 15 Error: passed" "Verdict: FAILED: D2"
passed
