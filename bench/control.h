// The control FIFO of control=PATH, one command a line: read by a thread of
// its own that stamps each line with the moment it came; the lines are
// carried out at the program's next register access, with those moments.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bench::control {

constexpr size_t kMaxLineLength = 127;

bool Open(const char* path, char* message, size_t messageSize);
void Close();

// Carries out every line that has arrived, each at its own moment; a bad
// line is reported on standard error and changes nothing. Cheap when none
// waits.
void Poll(uint64_t nowMicros);

// Lines that have come since Open, carried out or not (tests wait for them).
uint32_t LinesArrived();

// The moment of the command being carried out (once), else now.
uint64_t CommandMicros();

// After `freeze MS`: the next register access hangs this long (as a port
// behind a wedged card or driver would), in real time whatever clock the
// bench runs on. Called by every access; cheap when nothing is pending.
void HangIfFrozen();

}  // namespace bench::control
