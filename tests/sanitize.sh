#!/bin/bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer
# in a build directory of its own and runs the tests there. The DOSBox tests
# are left out: they run the 16-bit programs, which the sanitizers never see;
# so is the emulated PC (a minute of software emulation, and the sanitizers'
# runtime is not in its image), and so is the Debian package, whose programs
# are those of the plain build.
#
# usage: [JOBS=N] tests/sanitize.sh [BUILD_DIR]     (default: build-sanitize;
# JOBS bounds the compilers and tests run at once, as for ./test.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-sanitize}
jobs=${JOBS:-$(nproc)}

# Any finding stops the test that made it, with the stack on its output.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

mkdir -p "$build"
build=$(cd "$build" && pwd)
# ncurses keeps the screen it allocated when newterm() refuses an unknown
# TERM; the program ends right after, so that block is no leak of ours.
cat >"$build/lsan.supp" <<'SUPP'
leak:new_prescr
SUPP
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$build/lsan.supp:print_suppressions=0}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLPT_SANITIZE=ON -DLPT_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600 -LE 'dos|package|vm|system'
