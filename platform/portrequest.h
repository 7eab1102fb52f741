// What the user asked for when starting the program, where the platform has
// a way to say it: the port (on Linux --port N, on DOS PORTCHK N); without
// it the program asks with the BIOS-table dialog. And how often to repeat
// the checks (on Linux --repeat N).
#pragma once

#include <cstdint>

namespace platform {

// The port number as listed (1..3), or 0 when none was named. The program
// still checks it against the BIOS table.
int16_t RequestedPortNumber();

// How many passes of the repeated checks were asked for: 1 when none were,
// 0 for as many as run until a stop is asked for (see stoprequest.h).
uint32_t RequestedPasses();

}  // namespace platform
