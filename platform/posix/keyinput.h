// Where the keyboard reads the terminal's bytes from; the terminal module
// sets it, tests and benchmarks point it at a pipe.
#pragma once

#include <cstdint>

namespace platform::posix::keys {

void SetInputFd(int fd);

// The monotonic clock in nanoseconds. Read through the vDSO without a
// system call; the coarse clock would be cheaper, but its steps of the
// kernel's tick (up to 4 ms) are too coarse for a look every millisecond.
uint64_t NowNs();

}  // namespace platform::posix::keys
