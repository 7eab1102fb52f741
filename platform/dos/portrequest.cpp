#include "platform/portrequest.h"

namespace platform {

// On DOS the port is always chosen in the dialog.
int16_t RequestedPortNumber() { return 0; }

}  // namespace platform
