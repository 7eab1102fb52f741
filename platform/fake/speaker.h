// The fake's speaker: every tone with the virtual moments it sounded.
#pragma once

#include <cstdint>
#include <vector>

namespace platform::fake {

struct Tone {
  uint16_t frequencyHz;
  uint64_t startMicros;
  uint64_t endMicros;  // 0 while it sounds
};
const std::vector<Tone>& Tones();

}  // namespace platform::fake
