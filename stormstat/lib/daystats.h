// What one day's events add up to, kept as counters per minute of the day:
// constant memory however many events, and the order of the lines does not
// matter. Everything the table and the day view show is derived from them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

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
};

struct Busiest {
  int startMinute = 0;
  uint64_t events = 0;
};

class DayStats {
 public:
  void Add(uint32_t millis, int strength);

  uint64_t Events() const { return events_; }
  uint32_t FirstMillis() const;
  uint32_t LastMillis() const;
  int MaxStrength() const { return maxStrength_; }
  double MeanStrength() const;
  uint64_t StrengthSum() const { return strengthSum_; }

  std::array<uint64_t, 24> HourCounts() const;
  // -1 for an hour without events.
  std::array<int, 24> HourMaxStrengths() const;
  // The ten minutes, from the start of a minute with an event, that hold
  // the most events; the earliest of equals. Cut short by midnight.
  Busiest BusiestTenMinutes() const;
  // Runs of events with no gap over 30 minutes, in order of time.
  std::vector<Episode> Episodes() const;

 private:
  struct Minute {
    uint32_t events = 0;
    uint32_t first = 0;  // ms of the day
    uint32_t last = 0;
    int maxStrength = -1;
  };
  std::array<Minute, kMinutesPerDay> minutes_{};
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

  void Add(const DayStats& day);
};

}  // namespace stormstat
