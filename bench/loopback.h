// The loopback plugs: five outputs wired back to the five status inputs
// (pins 15, 13, 12, 10, 11), with the faults a worn or badly made plug has:
// a cut wire, wires touching, an input held at one level. The data plug
// loops D0..D4 (pins 2..6); the control plug loops D0 and the control lines
// Strobe, Autofeed, Init, Select-In (pins 2, 1, 14, 16, 17). A port check
// is tested against them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bench/pins.h"

namespace bench::loopback {

constexpr uint8_t kWires = 5;       // wire n runs from its output to input n

enum class Wiring : uint8_t { kData, kControl };
constexpr uint8_t kMaxShorts = 2;   // five wires make at most two groups

// Masks by wire: bit n stands for wire n, its output and the input it reaches.
struct Faults {
  uint8_t open = 0;                 // cut: the input floats high
  uint8_t shorts[kMaxShorts] = {};  // each group touches: all read the AND of their data lines
  uint8_t heldLow = 0;              // the input shorted to ground
  uint8_t heldHigh = 0;             // the input held high
};

// The input pins for the output pins, through the plug and its faults.
pins::Inputs InputsOf(const pins::Outputs& out, const Faults& faults, Wiring wiring);

// The faults after "loopback:" or "loopback-control:" in plug=, [begin,
// end): items joined by ':' ("open=D2:short=D1+D2:low=Busy"; the control
// plug's wires by their outputs: "open=Strobe:short=Init+SelectIn"). False
// with a message naming the bad item.
bool ParseFaults(const char* begin, const char* end, Wiring wiring, Faults& faults, char* message,
                 size_t messageSize);

}  // namespace bench::loopback
