// The control FIFO of control=PATH: opened without blocking, looked at during
// port accesses no more than once a millisecond, one command a line.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bench::control {

constexpr uint64_t kPollIntervalMicros = 1000;
constexpr size_t kMaxLineLength = 127;

bool Open(const char* path, char* message, size_t messageSize);
void Close();

// Reads what has arrived and carries out every complete line; a bad line is
// reported on standard error and changes nothing.
void Poll(uint64_t nowMicros);

}  // namespace bench::control
