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

// After `freeze MS`: the next register access hangs this long (as a port
// behind a wedged card or driver would), in real time whatever clock the
// bench runs on. Called by every access; cheap when nothing is pending.
void HangIfFrozen();

}  // namespace bench::control
