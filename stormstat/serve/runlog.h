// Whether the logger runs, from the run log it keeps beside the day files
// (stormlog.runs: one record a line, "STAMP WORD LPTn BASEh ..."). Only the
// last record matters: an `end` says it stopped; a `start` or `running`
// more than an hour and a little old says it stopped without one (a crash),
// for it writes `running` once an hour.
#pragma once

#include <string>
#include <string_view>

#include "stormstat/clock.h"

namespace stormstat::serve {

constexpr const char* kRunLogName = "stormlog.runs";
// `running` comes once an hour; this much later the logger is taken as gone.
constexpr TrueMillis kRunningOverdue = 65 * 60'000;

enum class LoggerState { Unknown, Running, Down };

struct LoggerStatus {
  LoggerState state = LoggerState::Unknown;  // Unknown: no run log, or nothing readable in it
  TrueMillis since = 0;                      // of the last record, or when it was overdue
};

// "2026-12-25T19:03:47+01:00" as true time; false for anything else.
bool ParseRunStamp(std::string_view text, TrueMillis& at);
// The status the last readable record of `runLog`'s text gives at `now`.
LoggerStatus StatusOfRunLog(std::string_view runLog, TrueMillis now);
// The same from the folder's file; Unknown when there is none.
LoggerStatus ReadLoggerStatus(const std::string& folder, TrueMillis now);

}  // namespace stormstat::serve
