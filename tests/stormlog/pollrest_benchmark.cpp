// What --poll-rest costs and saves, on the bench with its port access time:
// the CPU share of the service's poll while idle, and the shortest Error
// pulse it never misses over 10,000 pulses. Each pulse rises right after a
// status read, the worst moment for it: it must last out the rest, the
// kernel's lateness in waking and the next read. That figure is the
// longest of the 10,000 waits from the rise to the read that saw it.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/receiver.h"
#include "lptport/lines.h"
#include "platform/hosttime.h"
#include "platform/portio.h"
#include "platform/posix/ports.h"
#include "platform/posix/service.h"
#include "platform/service.h"

namespace {

constexpr uint16_t kStatus = 0x379;
constexpr int kPulses = 10000;
constexpr uint64_t kIdleMicros = 2000000;

uint64_t CpuMicros() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

// The bench as LPT_BENCH gives it, and the service's rest as --poll-rest
// sets it (timer slack included).
bool SetUp(benchmark::State& state, int64_t restMicros) {
  static bool portsReady = false;
  if (!portsReady) {
    setenv("LPT_BENCH", "ports=378,plug=board", 1);
    char message[256] = "";
    int exitCode = 0;
    if (!platform::posix::ports::SetUp(message, sizeof message, exitCode)) {
      state.SkipWithError(message);
      return false;
    }
    portsReady = true;
  }
  std::string rest = std::to_string(restMicros);
  char* argv[] = {const_cast<char*>("stormlog"), const_cast<char*>("--service"), const_cast<char*>("--port"),
                  const_cast<char*>("1"), const_cast<char*>("--poll-rest"), rest.data(), nullptr};
  if (platform::posix::service::CheckArguments(6, argv, stdout, stderr) != -1) {
    state.SkipWithError("--poll-rest refused");
    return false;
  }
  platform::posix::service::PrepareToRun();
  return true;
}

// One pass of the service's poll as it looks at the line.
bool ErrorSeen() {
  platform::ServicePass();
  return (platform::PortRead(kStatus) & lptport::kErrorBit) != 0;
}

void BM_PollRest(benchmark::State& state) {
  const int64_t rest = state.range(0);
  if (!SetUp(state, rest)) return;
  for (auto _ : state) {
    const uint64_t wallStart = platform::HostMicros();
    const uint64_t cpuStart = CpuMicros();
    uint64_t passes = 0;
    while (platform::HostMicros() - wallStart < kIdleMicros) {
      benchmark::DoNotOptimize(ErrorSeen());
      ++passes;
    }
    const double wall = static_cast<double>(platform::HostMicros() - wallStart);
    state.counters["cpu_pct"] = 100.0 * static_cast<double>(CpuMicros() - cpuStart) / wall;
    state.counters["passes_per_s"] = static_cast<double>(passes) * 1e6 / wall;

    std::vector<uint64_t> waits;
    waits.reserve(kPulses);
    for (int pulse = 0; pulse < kPulses; ++pulse) {
      benchmark::DoNotOptimize(ErrorSeen());
      bench::receiver::HoldErrorHigh(true);
      const uint64_t rise = platform::HostMicros();
      while (!ErrorSeen()) {
      }
      waits.push_back(platform::HostMicros() - rise);
      bench::receiver::HoldErrorHigh(false);
    }
    std::sort(waits.begin(), waits.end());
    state.counters["never_missed_us"] = static_cast<double>(waits.back());
    state.counters["p99_us"] = static_cast<double>(waits[kPulses * 99 / 100]);
    state.counters["median_us"] = static_cast<double>(waits[kPulses / 2]);
  }
}
BENCHMARK(BM_PollRest)->Arg(0)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
