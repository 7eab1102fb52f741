#!/bin/sh
# The programs as citizens of a Linux terminal, in tmux on the bench: keys
# arrive as on a PC (Alt with a letter is no command, Ctrl-S is a key and no
# flow control, Esc is as quick as any key), a terminal too small takes no
# keys, a terminal that cannot place the cursor is refused, and waiting for
# a key costs next to no processor time. Each run records `stty -a` before
# and after, so a terminal not given back as it was shows up.
#
# usage: terminal_e2e.sh PORTTEST IFCTEST STORMLOG PORTCHECK
set -u
export LC_ALL=C.UTF-8

PORTTEST=$1
IFCTEST=$2
STORMLOG=$3
PORTCHECK=$4
# shellcheck source=tmux_lib.sh
. "$(dirname "$0")/tmux_lib.sh"
E2E_STTY=1
e2e_begin terminal

# run.sh NAME PROGRAM BENCH [TERM]: the program's pid goes to NAME.pid (the
# shell in between makes way for it with exec); TERM "-" unsets it.
write_runner <<RUN
export LPT_BENCH=\$3 LPT_DRIVE_C="$WORK"
[ "\${4:-}" = - ] && unset TERM
[ -n "\${4:-}" ] && [ "\$4" != - ] && export TERM="\$4"
sh -c 'echo \$\$ >"\$0"; exec "\$1"' "$WORK/\$name.pid" "\$2" 2>"$WORK/\$name.err"
RUN
mkdir -p "$WORK/Zorodavi"

start() {  # scenario program bench-settings [TERM]
  SCENARIO=$1
  run_in_pane "$SCENARIO $2 '$3' ${4:-}"
}

# The one port's printer warning (J and Enter), then the port offered.
choose_port() {
  wait_for_text "Nur 1 parallele Schnittstelle vorhanden !" || return 1
  keys J Enter
  wait_for_text "Bitte wählen Sie" || return 1
  keys Enter
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Sends Esc and looks, without pause, until the cells hold the text; how
# long that took (ms) in _took.
escape_until_cells() {  # column row text
  _sent=$(now_ms)
  keys Escape
  _i=0
  _n=$(printf %s "$3" | wc -m)
  until [ "$(cells "$1" "$2" "$_n")" = "$3" ] || [ $_i -ge 100 ]; do _i=$((_i + 1)); done
  _took=$(($(now_ms) - _sent))
}

# The Esc checks below time tmux as well as the program, and a loaded
# machine can hold tmux up for longer than the program may take: each is
# tried up to three times, and one try in time passes. A program that is
# slow to take Esc fails every try.
kEscapeTries=3

# The program's own processor time (user + system) in clock ticks, from
# /proc/PID/stat: fields 14 and 15 after the name in parentheses.
cpu_ticks() {
  sed 's/^.*) //' "/proc/$(cat "$WORK/$SCENARIO.pid")/stat" | awk '{print $12 + $13}'
}

# Fails when the program used more than `percent` of a core over `seconds`
# of waiting. The bounds are loose: a count of ticks, not a timing.
expect_idle_cpu() {  # what seconds percent
  _before=$(cpu_ticks)
  sleep "$2"
  _used=$(($(cpu_ticks) - _before))
  _allowed=$(($(getconf CLK_TCK) * $2 * $3 / 100))
  echo "idle CPU [$SCENARIO $1]: $_used ticks in $2 s (allowed $_allowed)"
  [ "$_used" -le "$_allowed" ] || fail "$1: $_used ticks of processor time in $2 s, more than $_allowed"
}

# ---- porttest: keys as on a PC ----
if start keys "$PORTTEST" "ports=378,plug=loopback"; then
  if choose_port && wait_for_cells 5 19 "128 \$80 10000000"; then
    expect_cells 72 12 "HI"
    # Alt-S is the PC's 0,31: no command. The D that follows shows it was read.
    keys M-s
    sleep 0.3
    keys d 0
    wait_for_cells 5 5 "  1 \$01 00000001"
    expect_cells 72 12 "HI"
    expect_cells 5 12 " 12 \$0C 00001100"
    # Ctrl-S is a key, not the terminal's stop: the S after it shows at once.
    keys C-s
    keys s
    wait_for_cells 72 12 "lo"
    wait_for_cells 5 12 " 13 \$0D 00001101"
    # The status panel still follows: D1 reads back on SLCT.
    keys d 1
    wait_for_cells 63 19 "HI"
    expect_idle_cpu "status loop" 3 10

    # Esc ends the test signal at once, within its first half period of
    # 0.5 s: one flip of D0 (from 03h to 02h). A try that came late is
    # put back to 03h for the next.
    _try=1
    while :; do
      keys F5
      wait_for_text "Mit beliebiger Taste Test beenden!" || break
      escape_until_cells 5 22 "<F1> Hilfe"
      _data=$(cells 5 5 16)
      echo "Esc ended the test signal in $_took ms (try $_try), D0..D7 $_data"
      [ "$_took" -lt 400 ] && [ "$_data" = "  2 \$02 00000010" ] && break
      if [ $_try -ge $kEscapeTries ]; then
        [ "$_took" -lt 400 ] || fail "Esc ended the test after $_took ms, not within the half period"
        expect_cells 5 5 "  2 \$02 00000010"
        break
      fi
      sleep 0.1  # a key right after a lone Esc may be an Alt key's rest
      if [ "$_data" = "  2 \$02 00000010" ]; then
        keys d 0
        wait_for_cells 5 5 "  3 \$03 00000011" || break
      fi
      _try=$((_try + 1))
    done
    # Esc ends the help page as any key does, and is no command after it.
    keys F1
    if wait_for_text "Zur Programmrückkehr bitte eine Taste drücken!"; then
      expect_idle_cpu "help page" 2 3
      keys Escape
      wait_for_cells 5 17 "Statusbyte"
    fi
    # Shift, Ctrl and Alt with a function key are other PC keys: no command.
    keys S-F10 C-F10 M-F10 S-F1 C-F5 M-F1
    sleep 0.3
    keys d 2
    wait_for_cells 5 5 "  6 \$06 00000110"
    screen | grep -qF "Mit beliebiger Taste" && fail "a modified F5 started the test signal"
    keys F10
    wait_for_exit 0
  fi
  finish
fi

# ---- porttest: too small, keys refused ----
if start small "$PORTTEST" "ports=378,plug=loopback"; then
  if choose_port && wait_for_cells 72 12 "HI"; then
    tm resize-window -t small -x 60 -y 20
    if wait_for_text "The terminal is too small:"; then
      keys s d 0 F10
      sleep 0.5
      [ -f "$WORK/small.rc" ] && fail "F10 ended the program while the notice showed"
      tm resize-window -t small -x 80 -y 24
      if wait_for_gone "The terminal is too small:"; then
        # Drawn whole again, and nothing of what was typed took effect.
        wait_for_cells 5 17 "Statusbyte"
        expect_cells 2 2 "┌───── Ausgabe (Datenregister)"
        expect_cells 72 12 "HI"
        expect_cells 5 5 "  0 \$00 00000000"
      fi
    fi
    keys F10
    wait_for_exit 0
  fi
  finish
fi

# ---- ifctest and the dialogs: waits that sleep ----
if start ifcidle "$IFCTEST" "ports=378,plug=board"; then
  if wait_for_text "Nur 1 parallele Schnittstelle vorhanden !"; then
    expect_idle_cpu "printer warning" 2 3
    keys J Enter
    if wait_for_text "Bitte wählen Sie"; then
      expect_idle_cpu "port choice" 2 3
      keys Enter
      if wait_for_text "<F10> Ende"; then
        expect_idle_cpu "main wait" 3 3
        keys d
        sleep 0.2
        expect_idle_cpu "D waiting for its second key" 2 3
        keys b
        sleep 0.2
        expect_idle_cpu "number entry" 2 3
        keys Escape
        sleep 0.2
        keys F10
        wait_for_exit 0
      fi
    fi
  fi
  finish
fi

# ---- stormlog: a key ends its test signal at once; strikes during the
# test and during a stop (Ctrl-Z, then fg) are cleared and told ----
unwatched="Blitze während Test oder Halt nicht beobachtet, Zählerstand"
if start stormtest "$STORMLOG" "ports=378,plug=board,storm=600,seed=3"; then
  if choose_port && wait_for_text "Blitzereignisse"; then
    _try=1
    while :; do
      keys F5
      wait_for_text "Mit beliebiger Taste Test beenden!" || break
      sleep 1  # some ten strikes unwatched
      escape_until_cells 5 22 "<F1> Hilfe"
      echo "Esc ended the logger's test in $_took ms (try $_try)"
      [ "$_took" -lt 400 ] && break
      if [ $_try -ge $kEscapeTries ]; then
        fail "Esc ended the logger's test after $_took ms"
        break
      fi
      sleep 0.1
      _try=$((_try + 1))
    done
    wait_for_cells 5 14 "$unwatched"
    # The notice is written again by the next clearing after a stop.
    keys F1
    wait_for_text "Zur Programmrückkehr bitte eine Taste drücken!"
    keys x
    wait_for_cells 5 22 "<F1> Hilfe"
    expect_cells 5 14 "      "
    # A stop gives the terminal back to the shell; going on takes it again.
    # A stop that lands in the 15 ms the logger holds the receiver's clear
    # line (each event's counter reset, some tenth of the time at this
    # storm) stops the counting too, so nothing was counted to tell: such a
    # stop is tried again, up to three in all. A logger that never tells
    # fails every one.
    _n=$(printf %s "$unwatched" | wc -m)
    _try=1
    while :; do
      kill -TSTP "$(cat "$WORK/stormtest.pid")"
      wait_for_gone "Blitzereignisse"
      sleep 1
      kill -CONT "$(cat "$WORK/stormtest.pid")"
      wait_for_text "Blitzereignisse"
      _i=0
      until [ "$(cells 5 14 "$_n")" = "$unwatched" ] || [ $_i -ge 50 ]; do
        sleep 0.1
        _i=$((_i + 1))
      done
      [ $_i -lt 50 ] && break
      echo "no count told after stop $_try"
      if [ $_try -ge 3 ]; then
        wait_for_cells 5 14 "$unwatched"
        break
      fi
      _try=$((_try + 1))
    done
    expect_cells 5 22 "<F1> Hilfe     <F3> Reset     <F5> Test"
    keys F10
    wait_for_exit 0
  fi
  finish
fi

# ---- terminals without an alternate screen: F10 leaves a cleared one ----
for term in linux vt100 vt220; do
  if start "noalt$term" "$PORTTEST" "ports=378,plug=loopback" "$term"; then
    if choose_port && wait_for_text "Testprogramm für parallele Schnittstelle"; then
      keys F10
      wait_for_exit 0
      sleep 0.3
      screen | grep -qF "Testprogramm" && fail "TERM=$term: the last frame stayed"
      [ -z "$(screen | sed -n '3,$p' | tr -d ' \n')" ] || fail "TERM=$term: more than the prompt on the screen"
    fi
    finish
  fi
done

# portcheck's dialog is cleared before its report, which starts at the top.
if start noaltcheck "$PORTCHECK" "ports=378,278,plug=loopback" vt100; then
  if wait_for_text "Bitte wählen Sie"; then
    keys Enter
    wait_for_exit 0
    screen | grep -qF "Bitte wählen" && fail "the dialog stayed above the report"
    expect_cells 1 1 "Checking LPT2 at 0278h"
  fi
  finish
fi

# ---- terminals that cannot show the screen ----
for term in dumb no-such-terminal -; do
  if start "term$term" "$PORTTEST" "ports=378,plug=loopback" "$term"; then
    wait_for_exit 14
    case $term in
      -) want="porttest: TERM is not set" ;;
      *) want="porttest: TERM=$term " ;;
    esac
    grep -qF "$want" "$WORK/term$term.err" || fail "no line that names TERM: \"$(cat "$WORK/term$term.err")\""
    grep -qF "set TERM to the terminal's type" "$WORK/term$term.err" || fail "the line does not say what to set"
    [ "$(wc -l <"$WORK/term$term.err")" -eq 1 ] || fail "more than one line: \"$(cat "$WORK/term$term.err")\""
    screen | grep -qF "Nur 1 parallele" && fail "the program drew before the refusal"
    finish
  fi
done

e2e_end "terminal end to end: passed"
