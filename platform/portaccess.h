// What the way to the port lets a program see of it.
#pragma once

namespace platform {

// True when a read of the control register gives the register itself;
// false where it gives the driver's copy of the last write (ppdev on Linux),
// so a read-back shows only that the driver kept the byte.
bool ControlReadsRegister();

}  // namespace platform
