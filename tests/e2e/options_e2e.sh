#!/bin/sh
# A wrong argument, to each program: one line on standard error, "NAME: what
# was wrong. Try 'NAME --help'.", nothing on standard output, exit code 2.
#
# usage: options_e2e.sh PORTTEST IFCTEST STORMLOG PORTCHECK STORMSTAT
set -u
FAILURES=0
WORK=$(mktemp -d "${TMPDIR:-/tmp}/lpt-options.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export LC_ALL=C.UTF-8

refuses() {  # program name argument...
  program=$1
  name=$2
  shift 2
  "$program" "$@" </dev/null >"$WORK/out" 2>"$WORK/err"
  rc=$?
  shown="$name $*"
  [ "$rc" = 2 ] || { echo "FAIL: $shown: exit code $rc, expected 2"; FAILURES=$((FAILURES + 1)); }
  [ ! -s "$WORK/out" ] || { echo "FAIL: $shown: standard output: $(cat "$WORK/out")"; FAILURES=$((FAILURES + 1)); }
  lines=$(wc -l <"$WORK/err")
  if [ "$lines" != 1 ] || ! grep -qE "^$name: .+\. Try '$name --help'\.$" "$WORK/err"; then
    echo "FAIL: $shown: not one line in the common form:"
    cat "$WORK/err"
    FAILURES=$((FAILURES + 1))
  fi
}

for pair in "$1:porttest" "$2:ifctest" "$3:stormlog" "$4:portcheck" "$5:stormstat"; do
  refuses "${pair%:*}" "${pair##*:}" --no-such-option
done
refuses "$1" porttest extra
refuses "$3" stormlog --service --port 9
refuses "$3" stormlog --service --poll-rest
refuses "$4" portcheck --port 7
refuses "$4" portcheck --repeat many
refuses "$4" portcheck --port 1 --port 1
refuses "$5" stormstat --by week
refuses "$5" stormstat --svg

[ "$FAILURES" -eq 0 ] || exit 1
echo "Every program refuses a wrong argument in one line"
