#include "stormstat/lib/coverage.h"

namespace stormstat {

DayCover CoverOfDay(const RunLog* log, const Date& date, bool hasFile) {
  DayCover cover;
  const bool byLog = log != nullptr && log->Present();
  if (!byLog) {
    cover.record = hasFile ? DayRecord::Recorded : DayRecord::NoFile;
    cover.hours.fill(hasFile);
    return cover;
  }
  cover.hours = log->RecordedHours(date);
  switch (log->CoverageOf(date)) {
    case DayCoverage::Recorded:
      cover.record = DayRecord::Recorded;
      break;
    case DayCoverage::Partly:
      cover.record = DayRecord::Partly;
      break;
    case DayCoverage::NotRecorded:
      // A file outside every run: its hours with events were recorded (the
      // caller knows them), the others are unknown, so the day is partly
      // recorded at most.
      cover.record = hasFile ? DayRecord::Partly : DayRecord::NotRecorded;
      break;
  }
  return cover;
}

}  // namespace stormstat
