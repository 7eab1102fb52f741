#include "lptport/portselect.h"
#include "platform/program.h"
#include "screenkit/cursor.h"
#include "stormlog/logger.h"

void ProgramMain() {
  cursor::SaveCursor();
  lptport::PortStartup();
  stormlog::RunLogger();
}
