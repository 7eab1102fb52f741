// The reports the web pages and the JSON show, read from the day files on
// each request (the folder is the only truth; nothing is cached): a
// summary per day, storms, months. One day's counters are in memory at a
// time.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stormstat/lib/clock.h"
#include "stormstat/lib/daystats.h"
#include "stormstat/lib/periods.h"
#include "stormstat/lib/sources.h"
#include "stormstat/lib/storms.h"

namespace stormstat::serve {

struct DaySummary {
  Date date;
  uint64_t events = 0;
  uint32_t first = 0;  // ms of the day; with events only
  uint32_t last = 0;
  int maxStrength = -1;
  uint64_t strengthSum = 0;
  Busiest busiest;
  std::array<uint64_t, 24> hours{};
  std::array<int, 24> hourMaxStrengths{};
};

// A row of the list of days: a day with its file, or a day without one as
// the table of days says it; over a long span, a run of alike days without
// a file as one row.
struct DayListRow {
  Date from, to;                  // to after from: a run of days
  std::optional<DaySummary> day;  // the file's figures, if any
  std::string text;               // without a file: "quiet", "not recorded", ...
  int32_t Days() const { return DayNumber(to) - DayNumber(from) + 1; }
};

struct DayList {
  std::vector<DayListRow> rows;  // in order of date
  std::string count;             // the table's count of days, by the run log where there is one
  uint64_t skipped = 0;          // bad lines left out
};

// Over more days than this the list of days joins runs of alike days
// without a file into one row, as a phone cannot show hundreds.
constexpr int32_t kMostDaysOneByOne = 62;

// Every day from the first day file to today (or the last file, if later),
// at `now`, with the run log where the folder has one.
DayList ReadDayList(const std::string& folder, TrueMillis now);

// The days of `folder` in `range`, in order of date; `skipped` counts the
// bad lines left out.
std::vector<DaySummary> ReadSummaries(const std::string& folder, const DayRange& range, uint64_t& skipped);
// The month roll-up of --by month, with the run log where the folder has
// one; `byRunLog` says which day counts the rows hold.
std::vector<PeriodRow> ReadMonths(const std::string& folder, bool& byRunLog);
// The storms of the days in `range` (across midnight as one), as
// --storms finds them; the days around a single day are read too, so that
// a storm that reaches into it from either side is whole.
std::vector<Storm> ReadStorms(const std::string& folder, const DayRange& range);

// What the command line's --csv and --svg give for these days: the same
// bytes. `found` is false when there was nothing to chart.
std::string CsvOfDays(const std::string& folder, const DayRange& range);
std::string SvgOfDays(const std::string& folder, const DayRange& range, bool spanGiven, bool& found);

}  // namespace stormstat::serve
