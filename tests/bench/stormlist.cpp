// The events of the bench's storm, from the bench's own storm and receiver:
// the list a test compares a day file with. One line an event: its start in
// microseconds after the storm began, and its strength (overlapping strikes
// joined, as the receiver joins them).
//
// usage: stormlist PER_MINUTE SEED SECONDS
#include <cstdio>
#include <cstdlib>

#include "bench/receiver.h"
#include "bench/storm.h"
#include "platform/hosttime.h"

// The list runs on the times it is given; the rest of the bench, which
// asks the host's clock, is linked but never runs.
uint64_t platform::HostMicros() { return 0; }

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: stormlist PER_MINUTE SEED SECONDS\n");
    return 2;
  }
  const auto perMinute = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const uint64_t seed = std::strtoull(argv[2], nullptr, 10);
  const uint64_t seconds = std::strtoull(argv[3], nullptr, 10);
  bench::receiver::Reset();
  bench::storm::Start(perMinute, seed, 0);
  // A second at a time, so that the bench's log of recent events never
  // overflows however long the list: every event but the newest has ended
  // (the next one began after it), the newest is told at the end.
  uint32_t told = 0;
  for (uint64_t second = 1; second <= seconds; ++second) {
    bench::receiver::AdvanceTo(second * 1000000u);
    const uint32_t raised = bench::receiver::EventsRaised();
    if (raised - told > bench::receiver::kEventLogSize) {
      std::fprintf(stderr, "stormlist: %u events in a second, more than the bench keeps\n", raised - told);
      return 1;
    }
    const uint32_t ended = second == seconds ? raised : (raised > 0 ? raised - 1 : 0);
    for (; told < ended; ++told) {
      bench::EventRecord event;
      if (!bench::receiver::EventAt(told, event)) return 1;
      std::printf("%llu %u\n", static_cast<unsigned long long>(event.startMicros),
                  static_cast<unsigned>(event.strength));
    }
  }
  return 0;
}
