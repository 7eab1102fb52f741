// The daily log file: one event line per event appended to the day's file,
// the header line first when the file is new.
#pragma once

#include "platform/text.h"

namespace stormlog {

// Appends the event line `line` to the file `fileName`, creating it with
// the header line when it does not exist. The file is closed again, so the
// event line is on the disk when this returns. A failed step stops the program with its DOS
// error number; nothing is retried.
void AppendToLog(lpt::TextView fileName, lpt::TextView line);

}  // namespace stormlog
