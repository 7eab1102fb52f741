#!/bin/bash
# Builds everything and runs every test: unit and scenario tests on the test
# fake, end-to-end tests in tmux on the bench, and the DOS programs in DOSBox
# where dosbox is installed.
set -euo pipefail
cd "$(dirname "$0")"
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300
