// The logger's file steps alone: two lines appended to one day's file as
// stormlog appends them at two events, so a DOSBox case can look at the file
// or, with the folder missing, at where the runtime stop says it was called.
#include "platform/console.h"
#include "platform/program.h"
#include "stormlog/logfile.h"

void ProgramMain() {
  constexpr lpt::TextView kFileName = "c:\\Zorodavi\\19990714.GEW";
  platform::ClearScreen();
  platform::WriteChars("LOG PROBE");
  stormlog::AppendToLog(kFileName, "1999/07/14 @ 15:32:07:450   15.535403  =  42");
  stormlog::AppendToLog(kFileName, "1999/07/14 @ 15:32:07:461   15.535406  =  127");
  platform::GotoXY(1, 2);
  platform::WriteChars("LOGGED");
}
