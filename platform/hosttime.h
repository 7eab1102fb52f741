// The host's own clocks, for the hosted platforms (Linux terminal, test
// fake) and the bench's simulated hardware: monotonic time, and the one
// reader of the host's local time. The core does not use them.
#pragma once

#include <cstdint>

#include "platform/pcclock.h"

namespace platform {

// Microseconds since an arbitrary start; never goes back. On the test fake
// this is the virtual time that delays, port accesses and key polls advance.
uint64_t HostMicros();

// The host's local time now, with hundredths (a leap second reads as :59).
pcclock::Reading HostLocalTime();

// The same reading with the zone's offset from UTC in force at that moment:
// one reading gives both, so the hour that repeats at the end of summer
// time gets the offset it has.
pcclock::Reading HostLocalTimeWithOffset(int32_t& utcOffsetSeconds);

// The host's local time `nanos` before now (the moment of a timestamp on the
// monotonic clock, told from how long ago it was).
pcclock::Reading HostLocalTimeBefore(uint64_t nanos);

}  // namespace platform
