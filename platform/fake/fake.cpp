/*
 * Puts the fake machine back to its starting state by having each service reset what it keeps
 * itself.
 */
#include "platform/fake/fake.h"

#include "platform/fake/report.h"
#include "platform/fake/machine.h"
#include "platform/fake/runlog.h"
#include "platform/fake/service.h"

namespace platform::fake {

void Reset() {
  ResetClock();
  ResetKeys();
  ResetPorts();
  ResetConsole();
  ResetSpeaker();
  ResetFiles();
  ResetReport();
  ResetRunLog();
  ResetService();
}

}  // namespace platform::fake
