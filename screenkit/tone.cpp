#include "screenkit/tone.h"

#include "platform/speaker.h"

namespace screenkit {
namespace {

// Below this the timer's divisor 1193181 / f no longer fits 16 bits.
constexpr uint16_t kLowestToneHz = 19;

}  // namespace

void Beep(uint16_t frequencyHz, uint16_t durationMs) {
  if (frequencyHz >= kLowestToneHz) platform::SpeakerOn(frequencyHz);
  platform::DelayMs(durationMs);
  platform::SpeakerOff();
}

}  // namespace screenkit
