// Date and time on Linux, from the clock that goes with the ports.
#include "platform/posix/clock.h"

#include <time.h>

#include "platform/clock.h"
#include "platform/hosttime.h"
#include "platform/posix/ports.h"

namespace platform::posix::clock {

// Date and time come from the simulated PC's clock when the ports have a simulation, else from the
// host's. Interval timing stays on the host's monotonic clock in both cases, so a simulated date
// never shifts it.
const platform::hostports::ClockSource& Source() {
  const platform::hostports::Simulation* simulation = platform::posix::ports::Simulation();
  return simulation != nullptr ? *simulation->clock : platform::hostports::kHostClock;
}

bool ReadsHost() { return &Source() == &platform::hostports::kHostClock; }

uint64_t MonotonicNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace platform::posix::clock

namespace platform {

TimeOfDay ReadTime() { return platform::posix::clock::Source().read().time; }

CalendarDate ReadDate() { return platform::posix::clock::Source().read().date; }

uint64_t HostMicros() { return platform::posix::clock::MonotonicNanos() / 1000u; }

ClockMark ReadClockMark() { return {static_cast<uint32_t>(HostMicros())}; }

}  // namespace platform
