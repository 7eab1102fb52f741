/*
 * Passes the active port to the hostports check and returns its answer.
 */
#include "platform/portaccess.h"

#include "platform/hostports.h"
#include "platform/posix/ports.h"

namespace platform {

bool ControlReadsRegister() { return platform::hostports::ControlReadsRegister(platform::posix::ports::Active()); }

}  // namespace platform
