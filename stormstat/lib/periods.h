// Months and years: a row per month or per year of the span with its
// events, storm days, storms, strongest strike, busiest day and how many of
// its days have a file. Several years side by side are the year-on-year
// comparison.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "stormstat/lib/runlog.h"
#include "stormstat/lib/sources.h"
#include "stormstat/lib/storms.h"

namespace stormstat {

enum class Period { Month, Year };

// One month's or year's figures; a strongest of -1 means no event.
struct PeriodSums {
  uint64_t events = 0, stormDays = 0, storms = 0, withFile = 0, withoutFile = 0;
  int strongest = -1;
  Date strongestDate;
  uint64_t busiest = 0;
  Date busiestDate;
  bool busiestKnown = false;
};

struct PeriodRow {
  Date start;  // the period's first day
  PeriodSums sums;
};

class PeriodTable : public DaySink {
 public:
  explicit PeriodTable(Period period, int gapMinutes = kDefaultStormGapMinutes) : period_(period), storms_(gapMinutes) {}

  void BeginDay(const Date& date) override;
  void EndDay() override;

  // With the logger's run log, the days are counted as recorded (a file,
  // or an hour in a run) and not recorded instead of with and without a
  // file.
  void SetRunLog(const RunLog* log) { runLog_ = log != nullptr && log->Present() ? log : nullptr; }

  // The rows of the periods from `span`'s first day to its last (without a
  // span: the first and last day read) and a total row under several.
  void Write(std::ostream& out, const DayRange* span) const;
  // The same rows as data, without the total; `total` gets it.
  std::vector<PeriodRow> Rows(const DayRange* span, PeriodSums* total = nullptr) const;
  // Whether the day counts are recorded/not recorded (a run log) or
  // with/without a file.
  bool ByRunLog() const { return runLog_ != nullptr; }

 protected:
  void Strike(const EventLine& event, TrueMillis at) override;
  void StrikeAll(const EventLine* events, const TrueMillis* at, size_t count) override;

 private:
  struct Day {
    Date date;
    uint64_t events = 0;
    int strongest = -1;
    uint32_t strongestMillis = 0;
  };
  Period period_;
  const RunLog* runLog_ = nullptr;
  StormFinder storms_;
  std::vector<Day> days_;
};

}  // namespace stormstat
