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
  // Lines in order of time come a minute at a time: the strikes of a
  // minute are counted in a loop of their own, told by its true times, and
  // the minute written once.
  for (size_t i = 0; i < count;) {
    const int index = MinuteOf(at[i]);
    // The edges' minutes hold the times beyond them (see MinuteOf).
    const TrueMillis start = base_ + TrueMillis{index} * kMinuteMillis;
    const TrueMillis from = index == 0 ? INT64_MIN : start;
    const TrueMillis to = index == kDayMinutes - 1 ? INT64_MAX : start + kMinuteMillis;
    firstIndex_ = std::min(firstIndex_, index);
    lastIndex_ = std::max(lastIndex_, index);
    Minute& minute = minutes_[static_cast<size_t>(index)];
    const bool empty = minute.events == 0;
    uint64_t taken = minute.events;
    TrueMillis firstAt = empty ? INT64_MAX : minute.first.at, lastAt = empty ? INT64_MIN : minute.last.at;
    TrueMillis strongestAt = minute.strongestAt.at;
    uint32_t firstMillis = minute.first.millis, lastMillis = minute.last.millis,
             strongestMillis = minute.strongestAt.millis;
    int strongest = minute.strongest;
    // The first is of the minute by its index; those after it, while
    // their times are.
    do {
      const TrueMillis when = at[i];
      const uint32_t millis = events[i].millis;
      const int strength = events[i].strength;
      // Of strikes at one time, the first line first, as a stable sort
      // puts them.
      const bool earlier = when < firstAt, later = when >= lastAt;
      firstAt = earlier ? when : firstAt;
      firstMillis = earlier ? millis : firstMillis;
      lastAt = later ? when : lastAt;
      lastMillis = later ? millis : lastMillis;
      const bool stronger = (strength > strongest) | ((strength == strongest) & (when < strongestAt));
      strongest = stronger ? strength : strongest;
      strongestAt = stronger ? when : strongestAt;
      strongestMillis = stronger ? millis : strongestMillis;
      ++taken;
      ++i;
    } while (i < count && at[i] >= from && at[i] < to);
    minute.events = taken;
    minute.first = {firstMillis, firstAt};
    minute.last = {lastMillis, lastAt};
    minute.strongestAt = {strongestMillis, strongestAt};
    minute.strongest = strongest;
  }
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
