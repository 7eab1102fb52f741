#!/bin/sh
# Builds the libFuzzer targets with clang and runs one of them for a bounded
# time. New inputs go to the build's corpus, which starts from the seeds
# here; a crash leaves its input in the build's artifacts folder and makes
# the exit code non-zero.
#
# usage: tests/fuzz/run.sh TARGET SECONDS   TARGET: keydecoder, numberfield,
#                                           benchsettings, benchcommand,
#                                           dayline, all
#        tests/fuzz/run.sh --build          only build
# FUZZ_BUILD_DIR: where to build (default build-fuzz in the source tree);
# FUZZ_NO_BUILD=1: use the targets as built; CXX: the clang++ to use.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${FUZZ_BUILD_DIR:-$here/../../build-fuzz}
targets="keydecoder numberfield benchsettings benchcommand dayline"

build() {
  CXX=${CXX:-clang++} cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)" >/dev/null
}

run() {  # target seconds
  mkdir -p "$build/corpus/$1" "$build/artifacts"
  dict=""
  [ -f "$here/dict/$1.dict" ] && dict="-dict=$here/dict/$1.dict"
  # -timeout: one input that takes this long is a hang; the fake ends any
  # run whose keys run out, so nothing legitimate comes close.
  "$build/$1_fuzz" -max_total_time="$2" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$1-" $dict "$build/corpus/$1" "$here/corpus/$1" \
    >"$build/$1.log" 2>&1 || { cat "$build/$1.log"; echo "$1: FAILED (input in $build/artifacts)"; return 1; }
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$build/$1.log" | tail -n 1)
  execs=$(grep -E '^stat::number_of_executed_units' "$build/$1.log" | awk '{print $2}')
  echo "$1: $execs executions; $done_line"
}

case "${1:-}" in
  --build) build; exit 0 ;;
  ""|-h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
esac
[ $# -eq 2 ] || { echo "usage: $0 TARGET SECONDS" >&2; exit 2; }
[ "${FUZZ_NO_BUILD:-0}" = 1 ] || build
if [ "$1" = all ]; then
  status=0
  for t in $targets; do run "$t" "$2" || status=1; done
  exit $status
fi
case " $targets " in *" $1 "*) ;; *) echo "unknown target $1 (one of: $targets, all)" >&2; exit 2 ;; esac
run "$1" "$2"
