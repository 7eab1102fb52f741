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
count=$(ctest --test-dir "$build" -N | sed -n 's/^Total Tests: //p')
if [ "${count:-0}" -eq 0 ]; then
  echo "test.sh: no test to run: install libgtest-dev and tmux (see the README's first lines)" >&2
  exit 1
fi
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 300
