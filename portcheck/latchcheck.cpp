/*
 * Writes known bytes to a port's data or control register and reads each back at once, stopping at
 * the first mismatch. Neither check restores the register: after a pass it still holds the last
 * pattern.
 */
#include "portcheck/latchcheck.h"

#include "lptport/portselect.h"
#include "platform/portio.h"

namespace portcheck {
namespace {

struct PatternSet {
  const uint8_t* bytes;
  uint8_t count;
};

constexpr uint8_t kFixedPatterns[] = {0x00, 0xFF, 0x55, 0xAA};
constexpr uint8_t kWalkingOne[] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
constexpr uint8_t kWalkingZero[] = {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F};
// Each value must fit in bits 0..3, since the read is masked to those before the comparison.
constexpr uint8_t kControlPatterns[] = {0x01, 0x02, 0x04, 0x08, 0x0E, 0x0D, 0x0B, 0x07, 0x00, 0x0F};

PatternSet PatternsOf(DataPatterns which) {
  switch (which) {
    case DataPatterns::kWalkingOne:
      return {kWalkingOne, sizeof kWalkingOne};
    case DataPatterns::kWalkingZero:
      return {kWalkingZero, sizeof kWalkingZero};
    case DataPatterns::kFixed:
      break;
  }
  // Also reached by a value outside the enum, so the caller always gets a non-empty set.
  return {kFixedPatterns, sizeof kFixedPatterns};
}

}  // namespace

LatchCheck CheckDataRegister(DataPatterns which) {
  const PatternSet set = PatternsOf(which);
  LatchCheck check;
  for (uint8_t i = 0; i < set.count; ++i) {
    platform::PortWrite(lptport::DataPort, set.bytes[i]);
    const uint8_t read = platform::PortRead(lptport::DataPort);
    // With bit 3 stuck low, 0x00 passes and 0xFF reads 0xF7, giving {false, 0xFF, 0xF7}.
    if (read != set.bytes[i]) return {false, set.bytes[i], read};
  }
  return check;
}

LatchCheck CheckControlRegister() {
  LatchCheck check;
  for (const uint8_t pattern : kControlPatterns) {
    platform::PortWrite(lptport::ControlPort, pattern);
    // Bits 4..7 are no lines; a port may read them as it likes.
    const uint8_t read = static_cast<uint8_t>(platform::PortRead(lptport::ControlPort) & kControlLineBits);
    if (read != pattern) return {false, pattern, read};
  }
  return check;
}

}  // namespace portcheck
