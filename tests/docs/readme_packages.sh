#!/bin/sh
# The README's three `sudo apt-get install` lines (to build, to run every
# test, the optional libraries) name exactly the packages of the groups in
# .ci/packages, in that order.
#
# usage: readme_packages.sh SOURCE_DIR
set -u
SRC=$1
FAILURES=0

group() {  # name: the packages of [name] in .ci/packages, one a line
  sed -n "/^\[$1\]/,/^\[/p" "$SRC/.ci/packages" | sed -e '/^\[/d' -e 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort
}

readme_command() {  # n: the packages of the README's nth install command
  sed -e ':a' -e '/\\$/N; s/\\\n//; ta' "$SRC/README.md" | grep -E '^ *sudo apt-get install ' | sed -n "${1}p" |
    sed -e 's/^ *sudo apt-get install //' | tr -s ' \t' '\n' | sed -e '/^-/d' -e '/^$/d' | sort
}

n=0
for name in build test optional; do
  n=$((n + 1))
  group "$name" >"${TMPDIR:-/tmp}/packages.$$"
  if [ ! -s "${TMPDIR:-/tmp}/packages.$$" ]; then
    echo "FAIL: .ci/packages has no group [$name]"
    FAILURES=$((FAILURES + 1))
    continue
  fi
  readme_command "$n" | diff -u --label ".ci/packages [$name]" --label "README install line $n" \
    "${TMPDIR:-/tmp}/packages.$$" - || {
    echo "FAIL: the README's install line $n and [$name] in .ci/packages differ"
    FAILURES=$((FAILURES + 1))
  }
done
rm -f "${TMPDIR:-/tmp}/packages.$$"
[ "$FAILURES" -eq 0 ] || exit 1
echo "The README names the packages of .ci/packages"
