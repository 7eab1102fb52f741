// What the trace costs the port-access layer of the Linux platform. The
// backend is the one that stands before the ports are set up (no port: FFh,
// no access time), so the figures are the layer's own: untraced, a read is
// an indirect call and one test of a flag; traced, the lines are compared
// with the last ones, and a change writes a stamp and a line.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/portio.h"
#include "platform/trace/porttrace.h"

namespace {

constexpr uint16_t kStatus = 0x379;

void BM_PortReadUntraced(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::PortRead(kStatus));
}
BENCHMARK(BM_PortReadUntraced)->Repetitions(5)->ReportAggregatesOnly(true);

struct Trace {
  std::string path = "/tmp/trace-benchmark-" + std::to_string(getpid()) + ".vcd";
  bool started = false;
  char message[256] = "";

  Trace() {
    platform::trace::Settings settings;
    const platform::PortTable table{1, {0x378, 0, 0}};
    started = platform::trace::ParseSettings(path.c_str(), settings, message, sizeof message) &&
              platform::trace::Start(settings, table, platform::trace::TimeBase::kMonotonic, "none", message,
                                     sizeof message);
  }
  ~Trace() {
    platform::trace::Stop();
    unlink(path.c_str());
  }
};

// The status lines stand still, as between two events: nothing is written
// and no time is taken.
void BM_PortReadTracedSteady(benchmark::State& state) {
  Trace trace;
  if (!trace.started) return state.SkipWithError(trace.message);
  for (auto _ : state) benchmark::DoNotOptimize(platform::PortRead(kStatus));
}
BENCHMARK(BM_PortReadTracedSteady)->Repetitions(5)->ReportAggregatesOnly(true);

// A line moves at every access: a stamp and a change each time (the file
// grows by about 14 bytes an access).
void BM_PortAccessTracedChanging(benchmark::State& state) {
  Trace trace;
  if (!trace.started) return state.SkipWithError(trace.message);
  uint8_t data = 0;
  for (auto _ : state) platform::PortWrite(0x378, data ^= 1);
}
BENCHMARK(BM_PortAccessTracedChanging)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
