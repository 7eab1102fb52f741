# Helpers for the end-to-end scripts that drive a program in tmux; sourced,
# so POSIX sh. Each scenario runs in its own session of a private tmux
# server; the pane's shell runs $WORK/run.sh, which leaves the exit code in
# $WORK/SCENARIO.rc.
#
# After sourcing, the script may set E2E_STTY=1 (the runner keeps
# `stty -a` from before and after) and E2E_WHAT (the name in "did not end"),
# and redefine e2e_cleanup_more for its own leftovers, then calls e2e_begin.
# Helper variables begin with an underscore, so as not to clobber the
# script's own.

E2E_STTY=0
E2E_WHAT=program

e2e_begin() {  # name
  TMUX_BIN=${TMUX_BIN:-tmux}
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/lpt-$1.XXXXXX")
  SOCKET="lpt-$1-$$"
  FAILURES=0
  trap e2e_cleanup EXIT INT TERM
  # The user's own tmux settings must not change what the pane shows. The
  # server outlives each scenario's session: one that is still going away
  # when the next scenario starts makes that start fail.
  cat >"$WORK/tmux.conf" <<'CONF'
set -g default-terminal screen
set -g status off
set -g remain-on-exit off
set -s exit-empty off
CONF
}

tm() { "$TMUX_BIN" -u -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }

e2e_cleanup_more() { :; }

e2e_cleanup() {
  tm kill-server >/dev/null 2>&1
  e2e_cleanup_more
  rm -rf "$WORK"
}

# $WORK/run.sh SCENARIO ...: the lines on stdin set the program up and run it
# last, so that its status is the one recorded. The rc file appears whole,
# by a rename, once everything else is written.
write_runner() {
  {
    echo '#!/bin/sh'
    echo 'name=$1'
    echo 'export LANG=C.UTF-8 LC_ALL=C.UTF-8'
    [ "$E2E_STTY" = 1 ] && echo "stty -a >\"$WORK/\$name.stty-before\""
    cat
    echo "echo \$? >\"$WORK/\$name.rc.tmp\""
    [ "$E2E_STTY" = 1 ] && echo "stty -a >\"$WORK/\$name.stty-after\""
    echo "mv \"$WORK/\$name.rc.tmp\" \"$WORK/\$name.rc\""
  } >"$WORK/run.sh"
}

fail() {
  echo "FAIL [$SCENARIO${LABEL:+ $LABEL}]: $*"
  echo "--- screen ---"
  tm capture-pane -p -t "$SCENARIO" 2>/dev/null
  echo "--------------"
  FAILURES=$((FAILURES + 1))
}

keys() { tm send-keys -t "$SCENARIO" "$@"; }

# A session for $SCENARIO whose shell runs run.sh with the arguments given
# (one string, as typed); cleared first so no prompt shares the screen.
run_in_pane() {  # run.sh-arguments
  _n=0
  until tm new-session -d -x 80 -y 24 -s "$SCENARIO" "sh" 2>/dev/null; do
    _n=$((_n + 1))
    [ $_n -lt 5 ] || { fail "tmux did not start"; return 1; }
    sleep 0.2
  done
  if ! keys -l "clear; sh $WORK/run.sh $1" || ! keys Enter; then
    fail "tmux took no keys"
    return 1
  fi
}

finish() { tm kill-session -t "$SCENARIO" >/dev/null 2>&1; }

screen() { tm capture-pane -p -t "$SCENARIO"; }
row() { screen | sed -n "${1}p"; }

# Text of `length` columns of a row from `column` on (capture-pane drops
# trailing blanks, so the row is padded first).
cells() {  # column row length
  row "$2" | sed -e "s/\$/$(printf '%80s' '')/" -e "s/^.\{$(($1 - 1))\}\(.\{$3\}\).*/\1/"
}

expect_cells() {  # column row expected-text
  _got=$(cells "$1" "$2" "$(printf %s "$3" | wc -m)")
  [ "$_got" = "$3" ] || fail "row $2 column $1: \"$_got\", expected \"$3\""
}

# Waits up to 20 s (a loaded CI machine is slow) until the cells hold
# the text.
wait_for_cells() {  # column row expected-text
  _i=0
  _n=$(printf %s "$3" | wc -m)
  while [ $_i -lt 200 ]; do
    [ "$(cells "$1" "$2" "$_n")" = "$3" ] && return 0
    sleep 0.1
    _i=$((_i + 1))
  done
  fail "row $2 column $1: \"$(cells "$1" "$2" "$_n")\", expected \"$3\""
  return 1
}

# Samples the cells for about 2 s, long enough for a signal that changes
# once a second to show both its texts; seen_1 and seen_2 say which did.
watch_cells() {  # column row first-text second-text
  seen_1=0
  seen_2=0
  _i=0
  _n=$(printf %s "$3" | wc -m)
  while [ $_i -lt 20 ]; do
    case "$(cells "$1" "$2" "$_n")" in
      "$3") seen_1=1 ;;
      "$4") seen_2=1 ;;
    esac
    sleep 0.1
    _i=$((_i + 1))
  done
}

# The golden screens the C++ tests and the DOSBox cases compare too, found
# from the calling test's folder (tests/NAME/).
GOLDEN_SCREENS=$(dirname "$0")/../support/screens

# The golden screen NAME as the pane should show it: its rows, each ROW
# given put in place of the file's, trailing blanks cut, as many rows as
# the pane has.
golden_screen() {  # NAME [ROW TEXT]...
  _golden=$GOLDEN_SCREENS/$1.txt
  shift
  [ -r "$_golden" ] || { echo "no golden screen $_golden" >&2; return 1; }
  : >"$WORK/golden.changed"
  while [ $# -ge 2 ]; do
    printf '%s\t%s\n' "$1" "$2" >>"$WORK/golden.changed"
    shift 2
  done
  awk -v rows="$(tm display-message -p -t "$SCENARIO" '#{pane_height}')" '
    FILENAME == ARGV[1] { n = index($0, "\t"); changed[substr($0, 1, n - 1)] = substr($0, n + 1); next }
    { golden[FNR] = $0 }
    END {
      for (r = 1; r <= rows; r++) {
        line = (r in changed) ? changed[r] : golden[r]
        sub(/ +$/, "", line)
        print line
      }
    }' "$WORK/golden.changed" "$_golden"
}

# Waits up to 20 s until every row of the pane is the golden screen's (see
# golden_screen: the rows given are what this test's bench shows there).
wait_for_screen() {  # NAME [ROW TEXT]...
  golden_screen "$@" >"$WORK/golden.expected" || { fail "golden screen $1"; return 1; }
  _i=0
  while [ $_i -lt 200 ]; do
    screen | sed 's/ *$//' >"$WORK/golden.shown"
    cmp -s "$WORK/golden.expected" "$WORK/golden.shown" && return 0
    sleep 0.1
    _i=$((_i + 1))
  done
  fail "the screen is not the golden screen $1:"
  diff "$WORK/golden.expected" "$WORK/golden.shown"
  return 1
}

# Waits up to 20 s until the screen holds the text.
wait_for_text() {
  _i=0
  while [ $_i -lt 200 ]; do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
    _i=$((_i + 1))
  done
  fail "timed out waiting for \"$1\""
  return 1
}

# Waits up to 20 s until the text has left the screen.
wait_for_gone() {
  _i=0
  while [ $_i -lt 200 ]; do
    if ! screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
    _i=$((_i + 1))
  done
  fail "\"$1\" stayed on the screen"
  return 1
}

# Waits up to 20 s for the program to end; checks the exit code when one is
# given and, with E2E_STTY=1, that the terminal's settings came back
# unchanged. The exit code is left in rc.
wait_for_exit() {  # [expected-exit-code]
  _i=0
  while [ ! -f "$WORK/$SCENARIO.rc" ] && [ $_i -lt 200 ]; do
    sleep 0.1
    _i=$((_i + 1))
  done
  if [ ! -f "$WORK/$SCENARIO.rc" ]; then
    fail "the $E2E_WHAT did not end"
    return 1
  fi
  rc=$(cat "$WORK/$SCENARIO.rc")
  if [ -n "${1:-}" ] && [ "$rc" != "$1" ]; then fail "exit code $rc, expected $1"; fi
  [ "$E2E_STTY" = 1 ] || return 0
  grep -q "speed" "$WORK/$SCENARIO.stty-before" || fail "stty -a gave nothing in the pane"
  if ! cmp -s "$WORK/$SCENARIO.stty-before" "$WORK/$SCENARIO.stty-after"; then
    fail "terminal settings changed:"
    diff "$WORK/$SCENARIO.stty-before" "$WORK/$SCENARIO.stty-after"
  fi
}

# The verdict, as the script's exit status.
e2e_end() {  # message-when-all-passed
  if [ "$FAILURES" -ne 0 ]; then
    echo "$FAILURES failure(s)"
    exit 1
  fi
  echo "$1"
}
