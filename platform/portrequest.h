// The port the user named when starting the program, where the platform has
// a way to name one (on Linux: --port N). Without it the program asks with
// the BIOS-table dialog, as on DOS.
#pragma once

#include <cstdint>

namespace platform {

// The port number as listed (1..3), or 0 when none was named. The program
// still checks it against the BIOS table.
int16_t RequestedPortNumber();

}  // namespace platform
