// A stand-in for the Linux port access (platform::posix::ports), so the terminal
// platform can be tested without ports: the BIOS table and a simulated PC
// (for its clock) are set by the test, releases are counted.
#pragma once

#include <cstdint>

#include "platform/hostports.h"


namespace portsdouble {

struct Ports {
  uint8_t count = 0;
  uint16_t bases[3] = {};
  int releases = 0;
  const platform::hostports::Simulation* simulation = nullptr;  // a simulated PC, with its clock
};

// The state the stand-ins answer from; tests change it.
Ports& State();

}  // namespace portsdouble
