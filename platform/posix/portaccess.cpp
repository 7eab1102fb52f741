#include "platform/portaccess.h"

#include "platform/posix/ports.h"

namespace platform {

bool ControlReadsRegister() { return (platform::posix::ports::Active().limits & kPortControlReadIsCopy) == 0; }

}  // namespace platform
