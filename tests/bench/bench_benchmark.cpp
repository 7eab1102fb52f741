// What a status read costs a program's poll loop on the bench, with and
// without a control FIFO: the FIFO is looked at no more than once a
// millisecond, so its system call is spread over all reads of that time.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bench/bench.h"
#include "platform/hosttime.h"

uint64_t platform::HostMicros() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

namespace {

void SelectReceiverLine() {
  bench::Write(0x378, 0x70);
  bench::Write(0x37A, 0x00);
  bench::Write(0x37A, 0x04);
  bench::Write(0x37A, 0x00);
}

void StatusReads(benchmark::State& state, const std::string& settings) {
  char message[200];
  if (!bench::Configure(settings.c_str(), message, sizeof message) || !bench::StartControl(message, sizeof message)) {
    state.SkipWithError(message);
    return;
  }
  SelectReceiverLine();
  for (auto _ : state) benchmark::DoNotOptimize(bench::Read(0x379));
  bench::Reset();
}

void BM_StatusReadOnTheBoard(benchmark::State& state) { StatusReads(state, "storm=60"); }

void BM_StatusReadWithControlFifo(benchmark::State& state) {
  char dir[] = "/tmp/benchfifo.XXXXXX";
  if (mkdtemp(dir) == nullptr) return state.SkipWithError("no temp dir");
  const std::string path = std::string(dir) + "/control";
  mkfifo(path.c_str(), 0600);
  StatusReads(state, "storm=60,control=" + path);
  unlink(path.c_str());
  rmdir(dir);
}

BENCHMARK(BM_StatusReadOnTheBoard);
BENCHMARK(BM_StatusReadWithControlFifo);

}  // namespace

BENCHMARK_MAIN();
