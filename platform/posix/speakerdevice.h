// The PC speaker behind the speaker calls, for the ending paths.
#pragma once

namespace platform::posix::speaker {

// Silences a tone still sounding; async-signal-safe.
void EmergencyOff();

}  // namespace platform::posix::speaker
