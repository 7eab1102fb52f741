#include "stormstat/lib/daystats.h"

#include <algorithm>

namespace stormstat {

void DayStats::Add(uint32_t millis, int strength) {
  Minute& minute = minutes_[millis / kMillisPerMinute];
  if (minute.events == 0) {
    minute.first = minute.last = millis;
  } else {
    minute.first = std::min(minute.first, millis);
    minute.last = std::max(minute.last, millis);
  }
  ++minute.events;
  minute.maxStrength = std::max(minute.maxStrength, strength);
  ++events_;
  strengthSum_ += static_cast<uint64_t>(strength);
  maxStrength_ = std::max(maxStrength_, strength);
}

uint32_t DayStats::FirstMillis() const {
  for (const Minute& minute : minutes_) {
    if (minute.events > 0) return minute.first;
  }
  return 0;
}

uint32_t DayStats::LastMillis() const {
  for (auto it = minutes_.rbegin(); it != minutes_.rend(); ++it) {
    if (it->events > 0) return it->last;
  }
  return 0;
}

double DayStats::MeanStrength() const {
  return events_ == 0 ? 0.0 : static_cast<double>(strengthSum_) / static_cast<double>(events_);
}

std::array<uint64_t, 24> DayStats::HourCounts() const {
  std::array<uint64_t, 24> hours{};
  for (int m = 0; m < kMinutesPerDay; ++m) hours[m / 60] += minutes_[m].events;
  return hours;
}

std::array<int, 24> DayStats::HourMaxStrengths() const {
  std::array<int, 24> hours;
  hours.fill(-1);
  for (int m = 0; m < kMinutesPerDay; ++m) hours[m / 60] = std::max(hours[m / 60], minutes_[m].maxStrength);
  return hours;
}

Busiest DayStats::BusiestTenMinutes() const {
  // Windows that begin with an event: any other can move on to its first
  // event without losing one.
  std::array<uint64_t, kMinutesPerDay + 1> before{};
  for (int m = 0; m < kMinutesPerDay; ++m) before[m + 1] = before[m] + minutes_[m].events;
  Busiest best;
  for (int m = 0; m < kMinutesPerDay; ++m) {
    if (minutes_[m].events == 0) continue;
    const uint64_t window = before[std::min(m + kBusiestWindowMinutes, kMinutesPerDay)] - before[m];
    if (window > best.events) best = {m, window};
  }
  return best;
}

std::vector<Episode> DayStats::Episodes() const {
  std::vector<Episode> episodes;
  for (const Minute& minute : minutes_) {
    if (minute.events == 0) continue;
    if (episodes.empty() || minute.first - episodes.back().end > kEpisodeGapMillis) {
      episodes.push_back({minute.first, minute.last, 0, 0});
    }
    Episode& episode = episodes.back();
    episode.end = minute.last;
    episode.events += minute.events;
    episode.peakPerMinute = std::max<uint64_t>(episode.peakPerMinute, minute.events);
  }
  return episodes;
}

void Totals::Add(const DayStats& day) {
  ++days;
  events += day.Events();
  strengthSum += day.StrengthSum();
  maxStrength = std::max(maxStrength, day.MaxStrength());
  const std::array<uint64_t, 24> counts = day.HourCounts();
  for (size_t h = 0; h < hours.size(); ++h) hours[h] += counts[h];
}

}  // namespace stormstat
