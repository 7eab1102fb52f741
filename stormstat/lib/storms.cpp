#include "stormstat/lib/storms.h"

#include <algorithm>
#include <cstdint>

namespace stormstat {
namespace {

constexpr TrueMillis kMinuteMillis = 60'000;
constexpr int kSlackMinutes = 14 * 60;
// The minutes a local day can span: its own, every offset each side and a
// repeated hour.
constexpr int kDayMinutes = 24 * 60 + 2 * kSlackMinutes + 60;

}  // namespace

StormFinder::StormFinder(int gapMinutes)
    : gap_(TrueMillis{gapMinutes} * kMinuteMillis), minutes_(static_cast<size_t>(kDayMinutes)) {}

void StormFinder::BeginDay(const Date& date) {
  date_ = date;
  base_ = TrueMillis{DayNumber(date)} * kMillisPerDay - TrueMillis{kSlackMinutes} * kMinuteMillis;
}

inline int StormFinder::MinuteOf(TrueMillis at) const {
  constexpr TrueMillis kSpan = TrueMillis{kDayMinutes} * kMinuteMillis;
  const TrueMillis offset = std::clamp<TrueMillis>(at - base_, 0, kSpan - 1);
  return static_cast<int>(static_cast<uint32_t>(offset) / static_cast<uint32_t>(kMinuteMillis));
}

void StormFinder::Strike(const EventLine& event, TrueMillis at) { StrikeAll(&event, &at, 1); }

void StormFinder::StrikeAll(const EventLine* events, const TrueMillis* at, size_t count) {
  // Lines in order of time come a minute at a time: the minute is counted
  // here while its strikes last, and written once.
  int current = -1;
  Minute open;
  for (size_t i = 0; i < count; ++i) {
    const int index = MinuteOf(at[i]);
    if (index != current) {
      if (current >= 0) minutes_[static_cast<size_t>(current)] = open;
      current = index;
      open = minutes_[static_cast<size_t>(index)];
      firstIndex_ = std::min(firstIndex_, index);
      lastIndex_ = std::max(lastIndex_, index);
    }
    const TrueMillis when = at[i];
    const Moment stamp{events[i].millis, when};
    const int strength = events[i].strength;
    if (open.events == 0) open.first = open.last = stamp;
    // Of strikes at one time, the first line first, as a stable sort puts them.
    if (when < open.first.at) open.first = stamp;
    if (when >= open.last.at) open.last = stamp;
    if (strength > open.strongest || (strength == open.strongest && when < open.strongestAt.at)) {
      open.strongest = strength;
      open.strongestAt = stamp;
    }
    ++open.events;
  }
  if (current >= 0) minutes_[static_cast<size_t>(current)] = open;
}

void StormFinder::EndDay() {
  for (int m = firstIndex_; m <= lastIndex_; ++m) {
    Minute& minute = minutes_[static_cast<size_t>(m)];
    if (minute.events > 0) Take(minute);
    minute = Minute{};
  }
  firstIndex_ = kDayMinutes;
  lastIndex_ = -1;
}

void StormFinder::Take(const Minute& minute) {
  const Stamp first = StampOf(minute.first), last = StampOf(minute.last);
  if (storms_.empty() || first.at - lastAt_ > gap_) {
    Storm storm;
    storm.start = storm.end = first;
    storms_.push_back(storm);
  }
  Storm& storm = storms_.back();
  storm.end = last;
  storm.events += minute.events;
  if (minute.events > storm.peakCount) {
    storm.peakCount = minute.events;
    const uint32_t into = static_cast<uint32_t>(first.millis % kMinuteMillis);
    storm.peakMinute = {first.date, first.millis - into, first.at - into};
  }
  if (minute.strongest > storm.strongest) {
    storm.strongest = minute.strongest;
    storm.strongestAt = StampOf(minute.strongestAt);
  }
  lastAt_ = std::max(lastAt_, last.at);
}

}  // namespace stormstat
