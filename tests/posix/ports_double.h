// A stand-in for the Linux port access (posixports) and the bench clock, so
// the terminal platform can be tested without ports: the BIOS table and the
// bench switch are set by the test, releases are counted.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace portsdouble {

struct Ports {
  bool benchActive = false;
  uint8_t count = 0;
  uint16_t bases[3] = {};
  int releases = 0;
  platform::CalendarDate benchDate;
  platform::TimeOfDay benchTime;
};

// The state the stand-ins answer from; tests change it.
Ports& State();

}  // namespace portsdouble
