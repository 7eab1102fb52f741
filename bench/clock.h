// The simulated PC clock: set once (clock= or the host's local time), then
// running on with HostMicros() in whole BIOS ticks.
#pragma once

#include <cstdint>

#include "platform/pcclock.h"

namespace bench::clock {

// The reading now; started from the host's local time if nothing started it.
platform::pcclock::Reading Now();

// `given` null: start from the host's local time.
void Start(const platform::pcclock::Reading* given, uint64_t nowMicros);
void Stop();

}  // namespace bench::clock
