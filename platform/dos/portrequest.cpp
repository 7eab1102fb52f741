#include "platform/portrequest.h"

namespace platform {

// On DOS the port is always chosen in the dialog.
int16_t RequestedPortNumber() { return 0; }

// DOS offers no repeated checks: nothing could end them.
uint32_t RequestedPasses() { return 1; }

}  // namespace platform
