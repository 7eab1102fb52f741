#include "platform/portaccess.h"

namespace platform {

// in/out reach the register itself.
bool ControlReadsRegister() { return true; }

}  // namespace platform
