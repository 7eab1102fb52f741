#include "platform/stoprequest.h"

namespace platform {

// DOS looks for Ctrl-C only in its own console calls, which the programs do
// not make: nothing asks them to stop.
void CatchStopRequests() {}
bool StopRequested() { return false; }

}  // namespace platform
