// Storms over any span of days: runs of strikes with no gap over the gap
// (30 minutes unless told), measured in true time, so a storm across
// midnight or across a change of summer time is one storm.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "stormstat/lib/clock.h"
#include "stormstat/lib/sources.h"

namespace stormstat {

constexpr int kDefaultStormGapMinutes = 30;

// A moment as the day file gives it, with its true time.
struct Stamp {
  Date date;
  uint32_t millis = 0;  // of the local day
  TrueMillis at = 0;
};

struct Storm {
  Stamp start;  // first strike
  Stamp end;    // last strike
  uint64_t events = 0;
  Stamp peakMinute;  // start of the clock minute with the most strikes (the first of equals)
  uint64_t peakCount = 0;
  Stamp strongestAt;  // the first strike of the greatest strength
  int strongest = -1;
  TrueMillis Duration() const { return end.at - start.at; }
};

// A DaySink: the storms of the days handed to it, in order of time. Each
// day's strikes are put in order of time first (a day at a time in memory).
class StormFinder : public DaySink {
 public:
  explicit StormFinder(int gapMinutes = kDefaultStormGapMinutes);

  void BeginDay(const Date& date) override;
  void Event(const EventLine& event) override;
  void EndDay() override;

  // After the last day: the storms found.
  const std::vector<Storm>& Storms() const { return storms_; }

 private:
  void Take(const Date& date, TrueMillis at, uint32_t millis, int strength);

  TrueMillis gap_;
  LocalDayCache zone_;
  Date date_;
  std::vector<std::pair<uint32_t, int>> day_;
  std::vector<Storm> storms_;
  TrueMillis lastAt_ = 0;
  // The open storm's current clock minute and its count.
  Stamp minute_;
  uint64_t minuteCount_ = 0;
};

}  // namespace stormstat
