// The PC speaker behind the speaker calls, for the ending paths.
#pragma once

namespace posixspeaker {

// Silences a tone still sounding; async-signal-safe.
void EmergencyOff();

}  // namespace posixspeaker
