#include "lptport/portselect.h"
#include "platform/program.h"
#include "platform/service.h"
#include "platform/textfile.h"
#include "screenkit/cursor.h"
#include "stormlog/logger.h"
#include "stormlog/service.h"
#include "stormlog/stamp.h"

void ProgramMain() {
  // An unattended logger must not find out at the first lightning.
  platform::RequireFolder(stormlog::kLogFolder);
  if (platform::ServiceRequested()) stormlog::RunService();
  cursor::SaveCursor();
  lptport::PortStartup();
  stormlog::RunLogger();
}
