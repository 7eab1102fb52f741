// What the way to the port lets a program see of it.
#pragma once

#include "platform/text.h"

namespace platform {

// True when a read of the control register gives the register itself;
// false where it gives the driver's copy of the last write (ppdev on Linux),
// so a read-back shows only that the driver kept the byte.
bool ControlReadsRegister();

// The machine has no port at all and the program ends on it: where the
// platform can tell why and what helps (the drivers to load on Linux), it
// says so on standard error once the program has ended. Nothing on DOS,
// whose BIOS table is all there is to know.
void TellNoPort();

// What lists the machine's ports, for the programs' messages: "the BIOS
// table" on DOS, "the kernel" or "the bench" on Linux.
lpt::TextView PortListName();

}  // namespace platform
