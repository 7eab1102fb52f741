// DOS has no unattended mode: the logger always runs on its screen, so
// nothing below is ever reached there.
#include "platform/program.h"
#include "platform/service.h"

namespace platform {

bool ServiceRequested() { return false; }
void ServiceReady(lpt::TextView, lpt::TextView, int16_t, uint16_t) {}
bool ServicePass() { return false; }
void ServiceEventLogged(lpt::TextView, lpt::TextView) {}
void ServiceWarning(lpt::TextView) {}
void ServiceNotice(lpt::TextView) {}
void ServiceEnd(uint32_t) { EndProgram(0); }

}  // namespace platform
