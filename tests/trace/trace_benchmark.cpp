// What the trace costs a port access on the Linux platform. Untraced, the
// platform reaches the backend itself, so a read is what it was before the
// trace existed (the port layer's own read, with no port behind it, shows
// that figure); traced, it reaches it through trace::Traced, which compares
// the lines with the last ones and writes a stamp and a line on a change.
// The backend here answers at once, so the figures are the trace's own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/portio.h"
#include "platform/trace/porttrace.h"

namespace {

constexpr uint16_t kBase = 0x378;
constexpr platform::PortRegister kData = platform::PortRegister::kData;
constexpr platform::PortRegister kStatus = platform::PortRegister::kStatus;

bool OpenAtOnce(const char*, char*, size_t, int&) { return true; }
uint8_t ReadAtOnce(uint8_t, platform::PortRegister) { return 0x7F; }
void WriteAtOnce(uint8_t, platform::PortRegister, uint8_t) {}
void ReleaseAtOnce() {}
platform::PortTable TableAtOnce() { return platform::PortTable{1, {kBase, 0, 0}}; }

const platform::PortBackend kAtOnce = {
    "at once", OpenAtOnce, ReadAtOnce, WriteAtOnce, ReleaseAtOnce, TableAtOnce, 0, 0, nullptr,
};

// The Linux port layer's read before any port is set up: what every
// untraced access costs beyond the backend's own work.
void BM_PortReadUntraced(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::PortRead(kBase + platform::kStatusOffset));
}
BENCHMARK(BM_PortReadUntraced)->Repetitions(5)->ReportAggregatesOnly(true);

struct Trace {
  std::string path = "/tmp/trace-benchmark-" + std::to_string(getpid()) + ".vcd";
  const platform::PortBackend* backend = nullptr;
  char message[256] = "";

  Trace() {
    platform::trace::Settings settings;
    if (platform::trace::ParseSettings(path.c_str(), settings, message, sizeof message) &&
        platform::trace::Start(settings, kAtOnce.table(), platform::trace::TimeBase::kMonotonic, kAtOnce.name,
                               message, sizeof message)) {
      backend = &platform::trace::Traced(kAtOnce);
    }
  }
  ~Trace() {
    platform::trace::Stop();
    unlink(path.c_str());
  }
};

// The status lines stand still, as between two events: nothing is written
// and no time is taken.
void BM_TracedReadSteady(benchmark::State& state) {
  Trace trace;
  if (trace.backend == nullptr) return state.SkipWithError(trace.message);
  const platform::PortBackend* const backend = trace.backend;
  benchmark::DoNotOptimize(backend);
  for (auto _ : state) benchmark::DoNotOptimize(backend->read(0, kStatus));
}
BENCHMARK(BM_TracedReadSteady)->Repetitions(5)->ReportAggregatesOnly(true);

// The same backend reached untraced, for comparison.
void BM_BackendReadUntraced(benchmark::State& state) {
  const platform::PortBackend* backend = &kAtOnce;
  benchmark::DoNotOptimize(backend);
  for (auto _ : state) benchmark::DoNotOptimize(backend->read(0, kStatus));
}
BENCHMARK(BM_BackendReadUntraced)->Repetitions(5)->ReportAggregatesOnly(true);

// A line moves at every access: a stamp and a change each time (about 14
// bytes of the file an access).
void BM_TracedWriteChanging(benchmark::State& state) {
  Trace trace;
  if (trace.backend == nullptr) return state.SkipWithError(trace.message);
  const platform::PortBackend* const backend = trace.backend;
  uint8_t data = 0;
  for (auto _ : state) backend->write(0, kData, data ^= 1);
}
BENCHMARK(BM_TracedWriteChanging)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
