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
      // A file the run log knows nothing of: written by a logger that keeps
      // no run log, so the day was recorded.
      cover.record = hasFile ? DayRecord::Recorded : DayRecord::NotRecorded;
      cover.hours.fill(hasFile);
      break;
  }
  return cover;
}

}  // namespace stormstat
