// The loopback plug: data lines D0..D4 (pins 2..6) wired back to the five
// status inputs (pins 15, 13, 12, 10, 11), with the faults a worn or badly
// made plug has: a cut wire, wires touching, an input held at one level. A
// port check is tested against them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bench/pins.h"

namespace bench::loopback {

constexpr uint8_t kWires = 5;       // wire n runs from Dn to its input
constexpr uint8_t kMaxShorts = 2;   // five wires make at most two groups

// Masks by wire: bit n stands for the wire from Dn and the input it reaches.
struct Faults {
  uint8_t open = 0;                 // cut: the input floats high
  uint8_t shorts[kMaxShorts] = {};  // each group touches: all read the AND of their data lines
  uint8_t heldLow = 0;              // the input shorted to ground
  uint8_t heldHigh = 0;             // the input held high
};

// The input pins for the output pins, through the plug and its faults.
pins::Inputs InputsOf(const pins::Outputs& out, const Faults& faults);

// The faults after "loopback:" in plug=, [begin, end): items joined by ':'
// ("open=D2:short=D1+D2:low=Busy"). False with a message naming the bad
// item.
bool ParseFaults(const char* begin, const char* end, Faults& faults, char* message, size_t messageSize);

}  // namespace bench::loopback
