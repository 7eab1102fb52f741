// The logger's run log, stormlog.runs beside the day files: when it was
// logging. A quiet day and a day the logger was off both leave no day
// file; the run log tells them apart. A run without its end line (a crash,
// a power cut) ends at its last line, which the hourly "running" line
// keeps within the hour.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "stormstat/lib/clock.h"
#include "stormstat/lib/dayfile.h"

namespace stormstat {

constexpr const char* kRunLogName = "stormlog.runs";

struct LoggerRun {
  TrueMillis from = 0;
  TrueMillis to = 0;
  bool ended = false;  // by an end line
};

// "2026-12-25T19:03:47+01:00" as a true time, or false.
bool ParseIsoWithOffset(std::string_view text, TrueMillis& at);

enum class DayCoverage { Recorded, Partly, NotRecorded };

class RunLog {
 public:
  // Reads `folder`/stormlog.runs where there is one; its bad lines are
  // reported. More than one folder: the runs of all.
  void ReadFolder(const std::string& folder, Diagnostics& diagnostics);
  bool Present() const { return present_; }
  // The last run, when it has no end line and its last line is within the
  // hour (and a little) before `now`, is still running: it runs to `now`.
  void TakeOpenRunTo(TrueMillis now);
  const std::vector<LoggerRun>& Runs() const { return runs_; }

  // Which hours of a local day fall (at least in part) in a run.
  std::array<bool, 24> RecordedHours(const Date& date) const;
  DayCoverage CoverageOf(const Date& date) const;
  // The local days from `first` to `last` (day numbers) that some run
  // touches, in order, each once: every other day is wholly outside the
  // runs, so a long span need not be asked hour by hour.
  std::vector<int32_t> DaysInRuns(int32_t first, int32_t last) const;

 private:
  bool Overlaps(TrueMillis from, TrueMillis to) const;

  bool present_ = false;
  std::vector<LoggerRun> runs_;  // in order of their start
};

// The run logs of the folders as every report sees them at `now`: a run
// the logger is still in runs to `now`, so today's hours up to now count as
// recorded.
RunLog ReadRunLogs(const std::vector<std::string>& folders, Diagnostics& diagnostics, TrueMillis now);

// "08-17" style hours of a partly recorded day: "08-11,14-17".
std::string HoursText(const std::array<bool, 24>& hours);

}  // namespace stormstat
