#include "platform/portaccess.h"

namespace platform {

// in/out reach the register itself.
bool ControlReadsRegister() { return true; }

void TellNoPort() {}

lpt::TextView PortListName() { return "the BIOS table"; }

}  // namespace platform
