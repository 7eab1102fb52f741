// Which clock the Linux platform's date and time come from: the clock of
// the simulated PC the port set-up put in place (the bench's), else the
// host's local time.
#pragma once

#include <cstdint>

#include "platform/hostports.h"

namespace platform::posix::clock {

const platform::hostports::ClockSource& Source();

// True while the host's clock is read (no simulated PC's).
bool ReadsHost();

// The monotonic clock in nanoseconds (HostMicros is it in microseconds).
// Read through the vDSO without a system call; the coarse clock would be
// cheaper, but its steps of the kernel's tick (up to 4 ms) are too coarse
// for a look every millisecond.
uint64_t MonotonicNanos();

}  // namespace platform::posix::clock
