// What is known of each day of a span: a day file says the logger ran that
// day (the DOS logger, which keeps no run log, writes files too); a day
// without one is told apart by the run log, where there is one: inside a
// run it was quiet, outside every run it was not recorded. Without a run
// log such a day is only a day without a file.
#pragma once

#include <array>

#include "stormstat/lib/dayline.h"
#include "stormstat/lib/runlog.h"

namespace stormstat {

enum class DayRecord {
  Recorded,     // a file, or inside a run all day
  Partly,       // some hours inside a run, the others outside every run
  NotRecorded,  // no file, outside every run
  NoFile,       // no file and no run log to tell why
};

struct DayCover {
  DayRecord record = DayRecord::NoFile;
  // The hours known to be recorded: all for Recorded, none for NotRecorded
  // and NoFile. An hour with events in a file was recorded whatever this
  // says (a run log may have lost its lines).
  std::array<bool, 24> hours{};
};

// `log` may be null or have found no run log.
DayCover CoverOfDay(const RunLog* log, const Date& date, bool hasFile);

}  // namespace stormstat
