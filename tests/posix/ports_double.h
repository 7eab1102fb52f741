// A stand-in for the Linux port access (platform::posix::ports), so the terminal
// platform can be tested without ports: the BIOS table and the clock of a
// simulated PC are set by the test, releases are counted.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace portsdouble {

struct Ports {
  bool simulatedClock = false;  // the backend brings its own clock
  uint8_t count = 0;
  uint16_t bases[3] = {};
  int releases = 0;
  platform::CalendarDate simulatedDate;
  platform::TimeOfDay simulatedTime;
};

// The state the stand-ins answer from; tests change it.
Ports& State();

}  // namespace portsdouble
