// Where the keyboard reads the terminal's bytes from; the terminal module
// sets it, tests and benchmarks point it at a pipe.
#pragma once

#include <cstdint>

namespace posixkeys {

void SetInputFd(int fd);

// The coarse monotonic clock in nanoseconds: read from memory without a
// system call, in steps of the kernel's tick (1 to 4 ms).
uint64_t CoarseNowNs();

}  // namespace posixkeys
