/*
 * Records tones instead of sounding them, stamped with virtual time. DelayMs moves that time on,
 * which gives a tone its length between SpeakerOn and SpeakerOff.
 */
#include "platform/fake/speaker.h"

#include "platform/fake/clock.h"
#include "platform/fake/machine.h"
#include "platform/speaker.h"

namespace platform::fake {
namespace {

std::vector<Tone> tones;

}  // namespace

void ResetSpeaker() { tones.clear(); }

const std::vector<Tone>& Tones() { return tones; }

}  // namespace platform::fake

namespace platform {

using platform::fake::tones;

void SpeakerOn(uint16_t frequencyHz) { tones.push_back(platform::fake::Tone{frequencyHz, platform::fake::Now(), 0}); }
void SpeakerOff() {
  // An end of 0 marks an open tone, so a repeated SpeakerOff keeps the first end.
  if (!tones.empty() && tones.back().endMicros == 0) tones.back().endMicros = platform::fake::Now();
}
void DelayMs(uint16_t milliseconds) { platform::fake::Advance(uint64_t{milliseconds} * 1000); }

}  // namespace platform
