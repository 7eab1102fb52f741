// The reports the web pages and the JSON show, read from the day files on
// each request (the folder is the only truth; nothing is cached): a
// summary per day, storms, months. One day's counters are in memory at a
// time.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "stormstat/daystats.h"
#include "stormstat/periods.h"
#include "stormstat/sources.h"
#include "stormstat/storms.h"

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
