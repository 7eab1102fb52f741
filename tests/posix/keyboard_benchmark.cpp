// What "key waiting?" costs a poll loop while no key comes: the keyboard
// reading an empty pipe, no terminal drawn.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "platform/keyboard.h"
#include "platform/posix/keyinput.h"

namespace {

void KeyPressedWithoutKey(benchmark::State& state) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    state.SkipWithError("no pipe");
    return;
  }
  platform::posix::keys::SetInputFd(pipeFds[0]);
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::KeyPressed());
  }
  close(pipeFds[0]);
  close(pipeFds[1]);
}
// Repeated, for the median of the runs.
BENCHMARK(KeyPressedWithoutKey)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
