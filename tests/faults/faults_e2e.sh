#!/bin/sh
# The programs on the bench in tmux when things go wrong around them: the
# disk runs full under the logger (a small tmpfs, where the machine lets the
# test mount one), the terminal shrinks below 80 x 24 and grows back, and
# SIGTERM, SIGHUP or Ctrl-C arrive at different moments. Each run happens in
# a shell inside the pane that records `stty -a` before and after, so a
# terminal left in a raw mode shows up; the logger's file must hold whole
# lines only.
#
# usage: faults_e2e.sh PORTTEST IFCTEST STORMLOG
# FAULTS_ONLY=full|resize|signals runs one group; FAULTS_SIGNALS="porttest:TERM:main ..."
# picks signal runs.
set -u
only=${FAULTS_ONLY:-all}
want() { [ "$only" = all ] || [ "$only" = "$1" ]; }
export LC_ALL=C.UTF-8

PORTTEST=$1
IFCTEST=$2
STORMLOG=$3
MOUNTED=""
# shellcheck source=../e2e/tmux_lib.sh
. "$(dirname "$0")/../e2e/tmux_lib.sh"
# shellcheck source=../support/dayfile.sh
. "$(dirname "$0")/../support/dayfile.sh"
E2E_STTY=1
e2e_cleanup_more() { [ -n "$MOUNTED" ] && umount "$MOUNTED" 2>/dev/null; }
e2e_begin faults

# run.sh NAME PROGRAM BENCH DRIVE: the program's pid goes to NAME.pid (the
# shell in between makes way for it with exec).
write_runner <<RUN
export LPT_BENCH=\$3 LPT_DRIVE_C=\$4
# A child that died of SIGINT ends a shell without a trap of its own.
trap : INT
sh -c 'echo \$\$ >"\$0"; exec "\$1"' "$WORK/\$name.pid" "\$2" 2>"$WORK/\$name.err"
RUN

# Every line of a log file whole: the header, then event lines, each with
# its CR LF.
check_log() {  # file
  [ -f "$1" ] || return 0
  if [ -s "$1" ] && [ "$(tail -c 2 "$1" | od -An -c | tr -d ' ')" != '\r\n' ]; then
    fail "$(basename "$1") ends in half a line: $(tail -c 60 "$1" | od -An -c | tr -s ' ' | tail -n 2)"
  fi
  bad=$(tr -d '\r' <"$1" | sed -n '1!p' |
        grep -cvE '^[0-9]{4}/[0-9]{2}/[0-9]{2} @ [0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{3} +[0-9]+\.[0-9]{6}  =  [0-9]{1,3}$')
  [ "$bad" = 0 ] || fail "$(basename "$1"): $bad lines that do not parse"
  head -n 1 "$1" | tr -d '\r' | grep -qx "$DAY_HEADER_TEXT" ||
    fail "$(basename "$1"): no header line"
}

start() {  # scenario program bench-settings drive
  SCENARIO=$1
  run_in_pane "$SCENARIO $2 '$3' '$4'"
}

# The one port's printer warning (J and Enter), then the port offered.
choose_port() {
  wait_for_text "Nur 1 parallele Schnittstelle vorhanden !" || return 1
  keys J Enter
  sleep 0.3
  keys Enter
}

# ---- the disk runs full under the logger ----
full="$WORK/full"
mkdir -p "$full"
if ! want full; then
  :
elif [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=12k,mode=0755 lpt-faults "$full" 2>/dev/null; then
  MOUNTED=$full
  mkdir "$full/Zorodavi"
  # One of the three pages taken, and one goes to the run log, so the log's
  # first page is all it gets.
  dd if=/dev/zero of="$full/filler" bs=4096 count=1 2>/dev/null
  mkfifo "$WORK/full.fifo"
  if start full "$STORMLOG" "ports=378,clock=1999-07-14T15:32:07,control=$WORK/full.fifo" "$full"; then
    if choose_port && wait_for_text "Blitzereignisse"; then
      (i=0; while [ $i -lt 300 ]; do echo "strike 100 1"; sleep 0.01; i=$((i + 1)); done) >"$WORK/full.fifo" &
      writer=$!
      i=0
      while [ ! -f "$WORK/full.rc" ] && [ $i -lt 150 ]; do sleep 0.1; i=$((i + 1)); done
      kill "$writer" 2>/dev/null
      wait_for_exit 101
      screen | grep -qF "Runtime error 101 at write" || fail "no report of the failed write"
      check_log "$full/Zorodavi/19990714.GEW"
      lines=$(tr -d '\r' <"$full/Zorodavi/19990714.GEW" | wc -l)
      [ "$lines" -gt 50 ] || fail "only $lines lines before the disk was full"
    fi
    finish
  fi
else
  echo "SKIP [full]: no tmpfs can be mounted here (needs root)"
fi

# ---- the terminal shrinks below 80 x 24 and grows back ----
if want resize && start resize "$PORTTEST" "ports=378,plug=loopback" "$WORK"; then
  if choose_port && wait_for_text "Testprogramm für parallele Schnittstelle"; then
    tm resize-window -t resize -x 60 -y 20
    if wait_for_text "The terminal is too small:"; then
      tm resize-window -t resize -x 80 -y 23
      sleep 0.3
      screen | grep -qF "The terminal is too small:" || fail "80 x 23 taken as large enough"
      tm resize-window -t resize -x 80 -y 24
      wait_for_gone "The terminal is too small:" && wait_for_text "Eingabe (Statusregister)"
      tm send-keys -t resize F10
      wait_for_exit 0
    fi
  fi
  finish
fi

# ---- signals at different moments ----
# moment: main (the program's screen), help (F1 pressed), dialog (the
# printer warning of the port choice), entry (D b: the number field).
n=0
want signals || set --
for prog in $(want signals && echo porttest ifctest stormlog); do
  case $prog in
    porttest) bin=$PORTTEST; shown="Testprogramm für parallele Schnittstelle" ;;
    ifctest) bin=$IFCTEST; shown="<F10> Ende" ;;
    stormlog) bin=$STORMLOG; shown="Blitzereignisse" ;;
  esac
  for sig in TERM HUP INT; do
    for moment in main help dialog entry; do
      [ $prog = stormlog ] && [ $moment = entry ] && continue
      case " ${FAULTS_SIGNALS:-$prog:$sig:$moment} " in *" $prog:$sig:$moment "*) ;; *) continue ;; esac
      n=$((n + 1))
      name="sig$n"
      drive="$WORK/$name.c"
      mkdir -p "$drive/Zorodavi"
      bench="ports=378,clock=1999-07-14T15:32:07"
      [ $prog = stormlog ] && bench="$bench,storm=6000,seed=$n"
      start "$name" "$bin" "$bench" "$drive" || continue
      LABEL="$prog $sig $moment"
      if [ $moment = dialog ]; then
        wait_for_text "Nur 1 parallele Schnittstelle vorhanden !"
      else
        choose_port && wait_for_text "$shown"
        case $moment in
          help) tm send-keys -t "$name" F1; sleep 0.3 ;;
          entry) tm send-keys -t "$name" D; sleep 0.2; tm send-keys -t "$name" b 1 2; sleep 0.2 ;;
          main) [ $prog = stormlog ] && sleep 1 ;;  # events are being logged
        esac
      fi
      if [ $sig = INT ]; then
        tm send-keys -t "$name" C-c
      else
        pid=$(cat "$WORK/$name.pid" 2>/dev/null)
        [ -n "$pid" ] && kill -s $sig "$pid"
      fi
      wait_for_exit || true
      [ $prog = stormlog ] && check_log "$drive/Zorodavi/19990714.GEW"
      finish
      LABEL=""
    done
  done
done
echo "$n signal runs"

e2e_end "all fault scenarios passed"
