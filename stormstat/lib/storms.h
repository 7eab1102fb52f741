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

// A DaySink: the storms of the days handed to it, in order of time. A
// day's strikes are counted per minute of true time as they come (in any
// order), then taken in order at the day's end: constant memory however
// long the file.
class StormFinder : public DaySink {
 public:
  explicit StormFinder(int gapMinutes = kDefaultStormGapMinutes);

  void BeginDay(const Date& date) override;
  void EndDay() override;

  // A strike whose true time is known already (an output that feeds its
  // days on).
  void Add(const EventLine& event, TrueMillis at) { Strike(event, at); }
  void Add(const EventLine* events, const TrueMillis* at, size_t count) { StrikeAll(events, at, count); }
  // After the last day: the storms found.
  const std::vector<Storm>& Storms() const { return storms_; }

 protected:
  void Strike(const EventLine& event, TrueMillis at) override;
  void StrikeAll(const EventLine* events, const TrueMillis* at, size_t count) override;

 private:
  // A minute of true time: a gap of whole minutes never falls inside one.
  // Every strike of a day is of its date: a minute keeps the times alone.
  struct Moment {
    uint32_t millis = 0;
    TrueMillis at = 0;
  };
  struct Minute {
    uint64_t events = 0;
    Moment first, last, strongestAt;
    int strongest = -1;
  };
  Stamp StampOf(const Moment& moment) const { return {date_, moment.millis, moment.at}; }
  void Take(const Minute& minute);
  int MinuteOf(TrueMillis at) const;

  TrueMillis gap_;
  Date date_;
  // From 14 hours before the local midnight taken as UTC: every offset.
  TrueMillis base_ = 0;
  std::vector<Minute> minutes_;
  int firstIndex_ = INT32_MAX, lastIndex_ = -1;
  std::vector<Storm> storms_;
  TrueMillis lastAt_ = 0;
};

}  // namespace stormstat
