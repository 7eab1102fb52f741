// One pass of the port tester's waiting loop on the bench (a status read,
// the whole status panel redrawn, "key waiting?") against a bare status
// read: the difference is what the program itself costs per pass. Linked
// with the Linux platform as the program is, minus its entry point and
// with no terminal drawn; the keyboard reads an empty pipe.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>

#include "lptport/portselect.h"
#include "platform/keyboard.h"
#include "platform/portio.h"
#include "platform/posix/keyinput.h"
#include "platform/posix/ports.h"
#include "porttest/loop.h"
#include "porttest/panels.h"

namespace {

constexpr uint16_t kStatusPort = 0x379;

// The loopback plug on LPT1, the keyboard on a pipe nobody writes to.
bool SetUpBench(benchmark::State& state, int (&pipeFds)[2]) {
  setenv("LPT_BENCH", "ports=378,plug=loopback", 1);
  char message[200] = {};
  int exitCode = 0;
  if (!platform::posix::ports::SetUp(message, sizeof message, exitCode)) {
    state.SkipWithError(message);
    return false;
  }
  if (pipe(pipeFds) != 0) {
    state.SkipWithError("no pipe");
    return false;
  }
  platform::posix::keys::SetInputFd(pipeFds[0]);
  lptport::PortNumber = 1;
  lptport::StatusPort = kStatusPort;
  return true;
}

void TearDown(int (&pipeFds)[2]) {
  close(pipeFds[0]);
  close(pipeFds[1]);
  platform::posix::ports::Release();
}

void BM_StatusRead(benchmark::State& state) {
  int pipeFds[2];
  if (!SetUpBench(state, pipeFds)) return;
  for (auto _ : state) benchmark::DoNotOptimize(platform::PortRead(kStatusPort));
  TearDown(pipeFds);
}

void BM_WaitingLoopPass(benchmark::State& state) {
  int pipeFds[2];
  if (!SetUpBench(state, pipeFds)) return;
  for (auto _ : state) {
    porttest::DrawStatusPanel();
    benchmark::DoNotOptimize(platform::KeyPressed());
  }
  TearDown(pipeFds);
}

// The loop as it runs, with its rest: the real time of a pass gives the
// status reads a second, its CPU time against the real time the share of
// a core that waiting costs.
void BM_RestingLoopPass(benchmark::State& state) {
  int pipeFds[2];
  if (!SetUpBench(state, pipeFds)) return;
  for (auto _ : state) {
    porttest::DrawStatusPanel();
    benchmark::DoNotOptimize(platform::KeyPressedAfterRest(porttest::kStatusPassMicros));
  }
  state.counters["reads_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  TearDown(pipeFds);
}

// Repeated, for the median of the runs.
BENCHMARK(BM_StatusRead)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_WaitingLoopPass)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RestingLoopPass)->UseRealTime()->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
