#include "platform/portaccess.h"

#include "platform/posix/ports.h"

namespace platform {

// ppdev answers a control read from the byte the driver last wrote.
bool ControlReadsRegister() { return posixports::ActiveBackend() != posixports::Backend::kPpdev; }

}  // namespace platform
