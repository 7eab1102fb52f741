#!/bin/sh
# Makes docs/trace-stormlog-event.png: one lightning event of stormlog on
# the bench, recorded with LPT_TRACE and shown in GTKWave under Xvfb, from
# the end of the receiver's Error to the last reset pulse.
#
# usage: docs/trace-picture.sh BUILD_DIR   (needs tmux, gtkwave, xvfb, imagemagick)
set -eu
build=$(cd "${1:-build}" && pwd)
out=$(cd "$(dirname "$0")" && pwd)/trace-stormlog-event.png
work=$(mktemp -d)
socket=trace-picture-$$
xvfb_pid=""
wave_pid=""
cleanup() {
  [ -n "$wave_pid" ] && kill "$wave_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The event: the logger in tmux, a strike of strength 42 through the FIFO.
mkdir -p "$work/c/Zorodavi"
mkfifo "$work/fifo"
tmux -L "$socket" new-session -d -x 80 -y 24 -s pic \
  "env LPT_DRIVE_C=$work/c LPT_BENCH=clock=1999-07-14T15:32:07,control=$work/fifo LPT_TRACE=$work/event.vcd \
   $build/stormlog/stormlog; sleep 60"
sleep 1
tmux -L "$socket" send-keys -t pic J Enter
sleep 0.5
tmux -L "$socket" send-keys -t pic Enter
sleep 0.5
echo "strike 42 1" >"$work/fifo"
sleep 1
tmux -L "$socket" send-keys -t pic F10
sleep 0.5

# From a few microseconds before the receiver's Error falls to the last
# reset pulse.
code=$(sed -n 's/^\$var wire 1 \([^ ]*\) error \$end$/\1/p' "$work/event.vcd")
fall=$(awk -v c="0$code" '/^#/ {t = substr($0, 2)} $0 == c && t > 0 {print t; exit}' "$work/event.vcd")
from=$((fall - 6000))
to=$((fall + 42000))

cat >"$work/event.gtkw" <<SAVE
[dumpfile] "$work/event.vcd"
[timestart] $from
[size] 1000 520
[pos] 0 0
[sst_expanded] 0
[signals_width] 190
@28
lpt1.board.error
lpt1.p15_error
@22
#{count[6:0]} lpt1.board.count6 lpt1.board.count5 lpt1.board.count4 lpt1.board.count3 lpt1.board.count2 lpt1.board.count1 lpt1.board.count0
@28
lpt1.p16_init
lpt1.p17_select_in
lpt1.p11_busy
lpt1.p10_ack
lpt1.p12_paper_end
lpt1.p13_select
lpt1.p01_strobe
@22
#{select[3:0]} lpt1.board.select3 lpt1.board.select2 lpt1.board.select1 lpt1.board.select0
SAVE
cat >"$work/zoom.tcl" <<TCL
gtkwave::setZoomRangeTimes $from $to
gtkwave::setMarker $fall
TCL

Xvfb :77 -screen 0 1000x520x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
DISPLAY=:77 gtkwave -S "$work/zoom.tcl" "$work/event.vcd" "$work/event.gtkw" >/dev/null 2>&1 &
wave_pid=$!
sleep 4
import -display :77 -window root "$out"
echo "$out"
