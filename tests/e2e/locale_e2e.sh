#!/bin/sh
# The programs in a locale whose character set has no box lines (Latin-1,
# made here with localedef), in tmux on the bench: frames and ifctest's
# blocks come in the terminal's line-drawing set (SO and the set's letters
# in tmux's capture with -e); a terminal without such a set is refused in
# one line with exit code 14 before anything is drawn. The line a runtime
# stop leaves and a refusal at the start go out in the locale's encoding.
#
# usage: locale_e2e.sh IFCTEST PORTTEST STORMLOG
set -u
export LC_ALL=C.UTF-8

IFCTEST=$1
PORTTEST=$2
STORMLOG=$3
# shellcheck source=tmux_lib.sh
. "$(dirname "$0")/tmux_lib.sh"
E2E_STTY=1
e2e_begin locale

LATIN1=de_DE.ISO-8859-1
if ! localedef -i de_DE -f ISO-8859-1 "$WORK/$LATIN1" >/dev/null 2>&1; then
  echo "SKIP: localedef cannot make $LATIN1 (Debian: locales)"
  exit 77
fi

# run.sh NAME PROGRAM TERM LOCALE
write_runner <<RUN
export LPT_BENCH="ports=378,plug=board,control=$WORK/\$name.fifo" LPT_DRIVE_C="$WORK/\$name-für.c"
export LOCPATH="$WORK" LC_ALL="\$4" TERM="\$3"
"\$2" 2>"$WORK/\$name.err"
RUN

start() {  # scenario program TERM locale
  SCENARIO=$1
  mkfifo "$WORK/$SCENARIO.fifo"
  mkdir -p "$WORK/$SCENARIO-für.c/Zorodavi"
  run_in_pane "$SCENARIO $2 $3 $4"
}

SO=$(printf '\016')

if start latin1 "$IFCTEST" screen "$LATIN1"; then
  wait_for_text "Nur 1 parallele Schnittstelle vorhanden" || exit 1
  keys J Enter
  wait_for_text "Bitte w" || exit 1
  keys Enter
  wait_for_text "Interface" || exit 1
  tm capture-pane -e -p -t "$SCENARIO" >"$WORK/latin1.cells"
  sed -n 1p "$WORK/latin1.cells" | grep -qF "${SO}lqqqqqqqqqq" || fail "the outer frame is not in the line-drawing set"
  # Row 7: the brackets and, over their gap, the separator's two blocks.
  sed -n 7p "$WORK/latin1.cells" | grep -qF "qqqk00lqqqj" || fail "the separator's blocks are not in the line-drawing set"
  grep -qF "$(printf '\342\224')" "$WORK/latin1.cells" && fail "UTF-8 box lines in a Latin-1 locale"
  keys F10
  wait_for_exit 0
  finish
fi

# terminfo's sun has cursor addressing and no line-drawing set.
if start nolines "$PORTTEST" sun "$LATIN1"; then
  wait_for_exit 14
  grep -qF "ISO-8859-1 has no box lines and TERM=sun no line-drawing set" "$WORK/nolines.err" ||
    fail "no line that names the locale and the terminal: \"$(cat "$WORK/nolines.err")\""
  [ "$(wc -l <"$WORK/nolines.err")" -eq 1 ] || fail "more than one line: \"$(cat "$WORK/nolines.err")\""
  screen | grep -qF "Nur 1 parallele" && fail "the program drew before the refusal"
  finish
fi

# The logger's folder goes away: the stop's line names it, its ü one
# Latin-1 byte in what the terminal got (tmux's capture would show the
# pane's cells, not the bytes).
if start stop "$STORMLOG" screen "$LATIN1"; then
  tm pipe-pane -o -t "$SCENARIO" "cat >'$WORK/stop.bytes'"
  wait_for_text "Nur 1 parallele Schnittstelle vorhanden" || exit 1
  keys J Enter
  wait_for_text "Adresse von LPT1" || exit 1
  keys Enter
  wait_for_text "Blitzereignisse" || exit 1
  rm -r "$WORK/stop-für.c/Zorodavi"
  timeout 5 sh -c "echo 'strike 7 50' >'$WORK/stop.fifo'" || fail "the bench took no strike"
  wait_for_exit 3
  _i=0
  until grep -q "Runtime error 3 at" "$WORK/stop.bytes" 2>/dev/null || [ $_i -ge 50 ]; do sleep 0.1; _i=$((_i + 1)); done
  grep -qF "Runtime error 3 at create $WORK/stop-f$(printf '\374')r.c/Zorodavi/" "$WORK/stop.bytes" ||
    fail "no Latin-1 stop line: $(grep -a "Runtime error" "$WORK/stop.bytes" | od -c | head -8)"
  grep -qF "$(printf '\303\274')" "$WORK/stop.bytes" && fail "UTF-8 in a Latin-1 locale"
  finish
fi

# A refusal at the start quotes the setting in the locale's encoding too.
SCENARIO=refused
LPT_BENCH="ports=3ü8" LOCPATH="$WORK" LC_ALL="$LATIN1" TERM=screen "$STORMLOG" </dev/null >/dev/null 2>"$WORK/refused.err"
grep -qF "'3$(printf '\374')8' is not a port address" "$WORK/refused.err" ||
  fail "no Latin-1 refusal: $(od -c "$WORK/refused.err" | head -4)"

e2e_end "locale end to end: passed"
