// The latch checks: what is written to the data register and to control
// bits 0..3 must read back unchanged.
#pragma once

#include <cstdint>

#include "lptport/lines.h"

namespace portcheck {

// The control bits that carry lines: Strobe, Autofeed, Init, Select-In.
constexpr uint8_t kControlLineBits =
    lptport::kStrobeBit | lptport::kAutofeedBit | lptport::kInitBit | lptport::kSelectInBit;

struct LatchCheck {
  bool passed = true;
  uint8_t wrote = 0;  // the first pattern that did not read back
  uint8_t read = 0;   // what came back instead (control: bits 0..3 only)
};

enum class DataPatterns : uint8_t { kFixed, kWalkingOne, kWalkingZero };

// Writes each pattern of the set to the data register and reads it back.
// Stops at the first that does not come back.
LatchCheck CheckDataRegister(DataPatterns which);

// Writes bits 0..3 of the control register one at a time high, one at a
// time low, and all together, with bits 4..7 clear (no interrupt, data lines
// driving), and reads each back. It pulses Strobe and Init: only for a port
// with a plug on it.
LatchCheck CheckControlRegister();

// The bits in which the two bytes differ.
constexpr uint8_t DifferingBits(const LatchCheck& check) {
  return static_cast<uint8_t>(check.wrote ^ check.read);
}

}  // namespace portcheck
