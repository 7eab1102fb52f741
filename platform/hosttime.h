// Monotonic time of a hosted platform (Linux terminal, test fake), for the
// bench's simulated hardware. The core does not use it.
#pragma once

#include <cstdint>

namespace platform {

// Microseconds since an arbitrary start; never goes back. On the test fake
// this is the virtual time that delays, port accesses and key polls advance.
uint64_t HostMicros();

}  // namespace platform
