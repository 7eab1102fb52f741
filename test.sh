#!/bin/bash
# Builds everything and runs every test: unit and scenario tests on the test
# fake, end-to-end tests in tmux on the bench, and the DOS programs in DOSBox
# where dosbox is installed. JOBS bounds the compilers and tests run at once
# (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")"
build=${BUILD_DIR:-build}
jobs=${JOBS:-$(nproc)}
configure_log=$(mktemp)
trap 'rm -f "$configure_log"' EXIT
if ! cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$configure_log" 2>&1; then
  cat "$configure_log" >&2
  exit 1
fi
# The project's own notes (what is left out and why), not CMake's chatter.
grep -E '^-- ' "$configure_log" |
  grep -vE '^-- (The (C|CXX|ASM) compiler|Detecting|Check for working|Checking|Performing Test|Looking for|Found |Configuring done|Generating done|Build files have been written)' ||
  true
cmake --build "$build" -j "$jobs"
ctest_log=$(mktemp)
trap 'rm -f "$configure_log" "$ctest_log"' EXIT
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300 | tee "$ctest_log" || status=$?

# What was not tried here and why: each skipped test's own reason (a SKIP:
# line naming the Debian package, or GoogleTest's skip message), and the
# parts that passing tests left out.
awk -v skipped_list="$ctest_log" '
  BEGIN {
    while ((getline line < skipped_list) > 0)
      if (line ~ /^[ \t]+[0-9]+ - .* \(Skipped\)$/) {
        sub(/^[ \t]+[0-9]+ - /, "", line); sub(/ \(Skipped\)$/, "", line); skipped[line] = 1
      }
  }
  /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); said = 0; next }
  /^<end of output>$/ {
    if (name in skipped && !said) printf "  %s: skipped\n", name
    name = ""; next
  }
  name == "" { next }
  /^SKIP: / { reason = $0; sub(/^SKIP: /, "", reason)
              printf "  %s%s: %s\n", name, (name in skipped) ? "" : " (in part)", reason; said = 1; next }
  after_gtest_skip && NF { if (name in skipped) { printf "  %s: %s\n", name, $0; said = 1 }; after_gtest_skip = 0; next }
  /: Skipped$/ { after_gtest_skip = 1 }
' "$build/Testing/Temporary/LastTest.log" | sort -u >"$ctest_log.skips"
if [ -s "$ctest_log.skips" ]; then
  echo "Skipped here, and why (install the Debian package named to run it):"
  cat "$ctest_log.skips"
fi
rm -f "$ctest_log.skips"
exit "$status"
