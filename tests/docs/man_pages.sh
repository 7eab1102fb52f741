#!/bin/sh
# Every manual page reads without a warning from man, and its SEE ALSO
# names the other four programs.
#
# usage: man_pages.sh MAN_DIR
set -u
DIR=$1
PROGRAMS="porttest ifctest stormlog portcheck stormstat"
FAILURES=0
fail() {
  echo "FAIL: $*"
  FAILURES=$((FAILURES + 1))
}

for program in $PROGRAMS; do
  page=$DIR/$program.1
  [ -f "$page" ] || { fail "no page $page"; continue; }
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$program.1: $warnings"
  see_also=$(sed -n '/^\.SH "*SEE ALSO/,/^\.SH/p' "$page")
  for other in $PROGRAMS; do
    [ "$other" = "$program" ] && continue
    printf '%s\n' "$see_also" | grep -q "^\.BR $other (1)" || fail "$program.1: SEE ALSO does not name $other(1)"
  done
done
[ "$FAILURES" -eq 0 ] || exit 1
echo "The manual pages read cleanly and name each other"
