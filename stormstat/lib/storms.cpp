#include "stormstat/lib/storms.h"

#include <algorithm>
#include <cstdint>

namespace stormstat {
namespace {

constexpr TrueMillis kMinuteMillis = 60'000;

}  // namespace

StormFinder::StormFinder(int gapMinutes) : gap_(TrueMillis{gapMinutes} * kMinuteMillis) {}

void StormFinder::BeginDay(const Date& date) {
  date_ = date;
  day_.clear();
}

void StormFinder::Event(const EventLine& event) { day_.emplace_back(event.millis, event.strength); }

void StormFinder::EndDay() {
  // True times in the order of the lines, so that the hour repeated at the
  // end of summer time follows the first; then in order of time.
  struct Strike {
    TrueMillis at;
    uint32_t millis;
    int strength;
  };
  std::vector<Strike> strikes;
  strikes.reserve(day_.size());
  TrueMillis previous = storms_.empty() ? INT64_MIN : lastAt_;
  for (const auto& [millis, strength] : day_) {
    const TrueMillis at = zone_.TrueOfLocalAfter(date_, millis, previous);
    strikes.push_back({at, millis, strength});
    previous = at;
  }
  std::stable_sort(strikes.begin(), strikes.end(), [](const Strike& a, const Strike& b) { return a.at < b.at; });
  for (const Strike& strike : strikes) Take(date_, strike.at, strike.millis, strike.strength);
  day_.clear();
}

void StormFinder::Take(const Date& date, TrueMillis at, uint32_t millis, int strength) {
  const Stamp stamp{date, millis, at};
  const Stamp minute{date, millis - millis % static_cast<uint32_t>(kMinuteMillis), at - (millis % kMinuteMillis)};
  if (storms_.empty() || at - lastAt_ > gap_) {
    Storm storm;
    storm.start = storm.end = stamp;
    storms_.push_back(storm);
    minute_ = minute;
    minuteCount_ = 0;
  }
  Storm& storm = storms_.back();
  storm.end = stamp;
  ++storm.events;
  if (minute.at != minute_.at) {
    minute_ = minute;
    minuteCount_ = 0;
  }
  if (++minuteCount_ > storm.peakCount) {
    storm.peakCount = minuteCount_;
    storm.peakMinute = minute_;
  }
  if (strength > storm.strongest) {
    storm.strongest = strength;
    storm.strongestAt = stamp;
  }
  lastAt_ = std::max(lastAt_, at);
}

}  // namespace stormstat
