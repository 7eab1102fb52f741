// The PC speaker and the millisecond delay.
#pragma once

#include <cstdint>

namespace platform {

// Switches the speaker on with a tone of about `frequencyHz` (19 Hz or more;
// the PC's timer divides 1193181 Hz by it). Where no speaker can be driven
// the platform gives the console bell instead, once per tone.
void SpeakerOn(uint16_t frequencyHz);

// Switches the speaker off.
void SpeakerOff();

// Waits at least `milliseconds` (busy or sleeping, as the platform can),
// bringing the screen up to date first.
void DelayMs(uint16_t milliseconds);

}  // namespace platform
