// Months and years: a row per month or per year of the span with its
// events, storm days, storms, strongest strike, busiest day and how many of
// its days have a file. Several years side by side are the year-on-year
// comparison.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "stormstat/runlog.h"
#include "stormstat/sources.h"
#include "stormstat/storms.h"

namespace stormstat {

enum class Period { Month, Year };

class PeriodTable : public DaySink {
 public:
  explicit PeriodTable(Period period, int gapMinutes = kDefaultStormGapMinutes) : period_(period), storms_(gapMinutes) {}

  void BeginDay(const Date& date) override;
  void Event(const EventLine& event) override;
  void EndDay() override;

  // With the logger's run log, the days are counted as recorded (a file,
  // or an hour in a run) and not recorded instead of with and without a
  // file.
  void SetRunLog(const RunLog* log) { runLog_ = log != nullptr && log->Present() ? log : nullptr; }

  // The rows of the periods from `span`'s first day to its last (without a
  // span: the first and last day read) and a total row under several.
  void Write(std::ostream& out, const DayRange* span) const;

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
