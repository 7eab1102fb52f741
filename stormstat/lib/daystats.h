// What one day's events add up to, kept as counters per minute of true
// time: constant memory however many events, and the order of the lines
// does not matter. The autumn day's repeated hour is two hours of minutes,
// each pass its own. Everything the table and the day view show is derived
// from them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "stormstat/lib/clock.h"
#include "stormstat/lib/dayline.h"

namespace stormstat {

constexpr int kMinutesPerDay = 1440;
constexpr uint32_t kMillisPerMinute = 60'000;
// A storm episode ends where the next event is more than this later.
constexpr uint32_t kEpisodeGapMillis = 30 * kMillisPerMinute;
constexpr int kBusiestWindowMinutes = 10;

struct Episode {
  uint32_t start = 0;  // ms of the day, first event
  uint32_t end = 0;    // ms of the day, last event
  uint64_t events = 0;
  uint64_t peakPerMinute = 0;  // most events in one clock minute
  // In the second pass of the hour the autumn change repeats.
  bool startSecondPass = false, endSecondPass = false;
};

struct Busiest {
  int startMinute = 0;  // of the local day
  uint64_t events = 0;
  bool secondPass = false;
};

// A local time of the day and whether it is in the repeated hour's second
// pass.
struct TimeOfDay {
  uint32_t millis = 0;
  bool secondPass = false;
};

// An hour of the day view: the repeated hour's second pass is a row of its
// own after the first.
struct HourRow {
  int hour = 0;
  bool secondPass = false;
  uint64_t events = 0;
  int maxStrength = -1;
};

class DayStats {
 public:
  // An event of the day and its true time.
  void Add(const EventLine& event, TrueMillis at);
  // A run of events of the day with their true times: the same as Add
  // for each, in one loop.
  void Add(const EventLine* events, const TrueMillis* at, size_t count);
  // An event of a day on a clock that never changes (its times taken as
  // UTC).
  void Add(uint32_t millis, int strength);

  uint64_t Events() const { return events_; }
  uint32_t FirstMillis() const { return First().millis; }
  uint32_t LastMillis() const { return Last().millis; }
  TimeOfDay First() const;
  TimeOfDay Last() const;
  int MaxStrength() const { return maxStrength_; }
  uint64_t StrengthSum() const { return strengthSum_; }

  // By the hour on the clock (the repeated hour's two passes in one).
  std::array<uint64_t, 24> HourCounts() const;
  // -1 for an hour without events.
  std::array<int, 24> HourMaxStrengths() const;
  // Every hour of the clock once, the repeated hour's second pass (when it
  // has events) as a row of its own after it.
  std::vector<HourRow> HourRows() const;
  // The ten minutes of true time, from the start of a minute with an
  // event, that hold the most events; the earliest of equals. Cut short by
  // midnight.
  Busiest BusiestTenMinutes() const;
  // Runs of events with no gap over 30 minutes, in order of time.
  std::vector<Episode> Episodes() const;
  // Whether any time of the day is in the repeated hour's second pass.
  bool AnySecondPass() const;

 private:
  // True minutes from 14 hours before the local date's midnight taken as
  // UTC: room for every offset there is and the day's 24 hours, and one
  // more for a repeated one.
  static constexpr int kSlack = 14 * 60;
  static constexpr int kMinutes = kMinutesPerDay + 2 * kSlack + 60;
  struct Minute {
    uint32_t events = 0;
    uint32_t first = 0;  // ms of the local day
    uint32_t last = 0;
    int maxStrength = -1;
  };
  void StartDay(const Date& date);
  bool SecondPass(int index) const;
  TimeOfDay TimeOf(int index, uint32_t millis) const;

  std::array<Minute, kMinutes> minutes_{};
  Date date_{1970, 1, 1};
  bool dated_ = false;
  TrueMillis base_ = 0;
  // The local day has two offsets (a change of summer time).
  bool changes_ = false;
  int firstIndex_ = kMinutes, lastIndex_ = -1;
  uint64_t events_ = 0;
  uint64_t strengthSum_ = 0;
  int maxStrength_ = -1;
};

// The sum of several days, for the table's total row.
struct Totals {
  uint64_t days = 0;
  uint64_t events = 0;
  uint64_t strengthSum = 0;
  int maxStrength = -1;
  std::array<uint64_t, 24> hours{};

  // A day by its figures, as a table row keeps them.
  void Add(uint64_t dayEvents, uint64_t dayStrengthSum, int dayMaxStrength, const std::array<uint64_t, 24>& dayHours);
};

}  // namespace stormstat
