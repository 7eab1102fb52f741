/*
 * Counts a day's events into slots of one true minute and works out the day's times, hours,
 * busiest window and episodes from those slots. The first event added fixes the date, and with it
 * the base that turns a true time into a slot index; later events are placed against the same
 * base. Adding also widens the range from firstIndex_ to lastIndex_, which the queries walk and
 * which is empty until something is added. A slot keeps local times, so SecondPass rebuilds a true
 * time from the slot's index to tell the repeated hour's passes apart.
 */
#include "stormstat/lib/daystats.h"

#include <algorithm>
#include <cstdint>

namespace stormstat {
namespace {

constexpr uint32_t kMillisPerHour = 60 * kMillisPerMinute;

}  // namespace

// Index 0 lies 14 hours before the date's midnight read as UTC, which puts that midnight at index
// 840. With a clock two hours ahead of UTC, local 00:30 is 22:30 UTC the day before and lands at
// 840 - 120 + 30 = 750.
void DayStats::StartDay(const Date& date) {
  date_ = date;
  dated_ = true;
  changes_ = DayHasChange(date_);
  base_ = TrueMillis{DayNumber(date_)} * kMillisPerDay - TrueMillis{kSlack} * kMillisPerMinute;
}

void DayStats::Add(const EventLine& event, TrueMillis at) { Add(&event, &at, 1); }

void DayStats::Add(const EventLine* events, const TrueMillis* at, size_t count) {
  if (count == 0) return;
  if (!dated_) StartDay(events[0].date);
  constexpr TrueMillis kSpan = TrueMillis{kMinutes} * kMillisPerMinute;
  // The day's figures in locals for the run: the compiler cannot tell a
  // minute's counters from them.
  int firstIndex = firstIndex_, lastIndex = lastIndex_, maxStrength = maxStrength_;
  uint64_t strengthSum = strengthSum_;
  // Lines in order of time come a minute at a time: the events of a minute
  // are counted in a loop of their own, told by its true times, and the
  // minute written once.
  for (size_t i = 0; i < count;) {
    // A time no zone gives for the day (a line of another date) is kept at
    // the nearest edge rather than lost: the edges' minutes reach on.
    const TrueMillis offset = std::clamp<TrueMillis>(at[i] - base_, 0, kSpan - 1);
    // The clamp keeps offset below 3180 * 60,000 = 190,800,000, so the cast to 32 bits loses
    // nothing.
    const int index = static_cast<int>(static_cast<uint32_t>(offset) / kMillisPerMinute);
    const TrueMillis start = base_ + TrueMillis{index} * kMillisPerMinute;
    const TrueMillis from = index == 0 ? INT64_MIN : start;
    const TrueMillis to = index == kMinutes - 1 ? INT64_MAX : start + kMillisPerMinute;
    firstIndex = std::min(firstIndex, index);
    lastIndex = std::max(lastIndex, index);
    Minute& minute = minutes_[static_cast<size_t>(index)];
    uint32_t taken = minute.events;
    // An empty minute stores its first as 0, which would win the min below, so the search starts
    // from UINT32_MAX instead.
    uint32_t first = taken > 0 ? minute.first : UINT32_MAX, last = taken > 0 ? minute.last : 0;
    int strongest = minute.maxStrength;
    // The first is of the minute by its index; those after it, while
    // their times are.
    do {
      const uint32_t millis = events[i].millis;
      const int strength = events[i].strength;
      first = std::min(first, millis);
      last = std::max(last, millis);
      strongest = std::max(strongest, strength);
      strengthSum += static_cast<uint64_t>(strength);
      ++taken;
      ++i;
    } while (i < count && at[i] >= from && at[i] < to);
    minute = {taken, first, last, strongest};
    maxStrength = std::max(maxStrength, strongest);
  }
  firstIndex_ = firstIndex;
  lastIndex_ = lastIndex;
  maxStrength_ = maxStrength;
  strengthSum_ = strengthSum;
  events_ += count;
}

// On 1970/01/01 the milliseconds of the day are also the true time in UTC, so the same number
// serves as both.
void DayStats::Add(uint32_t millis, int strength) { Add(EventLine{{1970, 1, 1}, millis, strength}, millis); }

// Needs a minute that holds events, as the first of an empty one is no real time. The index gives
// the true minute and first the seconds within it, which takes the clock's offset from UTC to be
// whole minutes.
bool DayStats::SecondPass(int index) const {
  if (!changes_) return false;
  const Minute& minute = minutes_[static_cast<size_t>(index)];
  const TrueMillis at = TrueMillis{DayNumber(date_)} * kMillisPerDay +
                        TrueMillis{index - kSlack} * kMillisPerMinute + minute.first % kMillisPerMinute;
  return InSecondPass(date_, minute.first, at);
}

TimeOfDay DayStats::TimeOf(int index, uint32_t millis) const { return {millis, SecondPass(index)}; }

TimeOfDay DayStats::First() const {
  if (events_ == 0) return {};
  return TimeOf(firstIndex_, minutes_[static_cast<size_t>(firstIndex_)].first);
}

TimeOfDay DayStats::Last() const {
  if (events_ == 0) return {};
  return TimeOf(lastIndex_, minutes_[static_cast<size_t>(lastIndex_)].last);
}

std::array<uint64_t, 24> DayStats::HourCounts() const {
  std::array<uint64_t, 24> hours{};
  for (int m = firstIndex_; m <= lastIndex_; ++m) {
    const Minute& minute = minutes_[static_cast<size_t>(m)];
    // The slot's hour comes from its first event: 15:32:07:450 is 55,927,450 ms, hour 15. Times
    // have to stay below 86,400,000 for the index to stay below 24.
    if (minute.events > 0) hours[minute.first / kMillisPerHour] += minute.events;
  }
  return hours;
}

std::array<int, 24> DayStats::HourMaxStrengths() const {
  std::array<int, 24> hours;
  hours.fill(-1);
  for (int m = firstIndex_; m <= lastIndex_; ++m) {
    const Minute& minute = minutes_[static_cast<size_t>(m)];
    if (minute.events > 0) {
      int& hour = hours[minute.first / kMillisPerHour];
      hour = std::max(hour, minute.maxStrength);
    }
  }
  return hours;
}

std::vector<HourRow> DayStats::HourRows() const {
  std::array<HourRow, 24> first{}, second{};
  for (int h = 0; h < 24; ++h) {
    first[static_cast<size_t>(h)].hour = second[static_cast<size_t>(h)].hour = h;
    second[static_cast<size_t>(h)].secondPass = true;
  }
  for (int m = firstIndex_; m <= lastIndex_; ++m) {
    const Minute& minute = minutes_[static_cast<size_t>(m)];
    if (minute.events == 0) continue;
    // Both passes show the same local hour, so the slot's index has to decide which of the two
    // rows it goes to.
    HourRow& row = (SecondPass(m) ? second : first)[minute.first / kMillisPerHour];
    row.events += minute.events;
    row.maxStrength = std::max(row.maxStrength, minute.maxStrength);
  }
  std::vector<HourRow> rows;
  for (size_t h = 0; h < 24; ++h) {
    rows.push_back(first[h]);
    if (second[h].events > 0) rows.push_back(second[h]);
  }
  return rows;
}

bool DayStats::AnySecondPass() const {
  if (!changes_) return false;
  for (int m = firstIndex_; m <= lastIndex_; ++m) {
    if (minutes_[static_cast<size_t>(m)].events > 0 && SecondPass(m)) return true;
  }
  return false;
}

Busiest DayStats::BusiestTenMinutes() const {
  // Windows that begin with an event: any other can move on to its first
  // event without losing one.
  if (events_ == 0) return {};
  const int span = lastIndex_ - firstIndex_ + 1;
  std::vector<uint64_t> before(static_cast<size_t>(span) + 1, 0);
  // before[m] is the number of events in the first m minutes, so a window is one subtraction.
  // Counts of 3, 0, 5 give 0, 3, 3, 8, and the window from the first minute holds 8 - 0 = 8.
  for (int m = 0; m < span; ++m) before[static_cast<size_t>(m) + 1] = before[static_cast<size_t>(m)] + minutes_[static_cast<size_t>(firstIndex_ + m)].events;
  int best = -1;
  uint64_t most = 0;
  for (int m = 0; m < span; ++m) {
    if (minutes_[static_cast<size_t>(firstIndex_ + m)].events == 0) continue;
    const uint64_t window = before[static_cast<size_t>(std::min(m + kBusiestWindowMinutes, span))] - before[static_cast<size_t>(m)];
    // The strict comparison keeps the earliest of equal windows. As events_ is above 0, at least
    // one window beats 0 and best is set.
    if (window > most) {
      most = window;
      best = firstIndex_ + m;
    }
  }
  const Minute& start = minutes_[static_cast<size_t>(best)];
  return {static_cast<int>(start.first / kMillisPerMinute), most, SecondPass(best)};
}

std::vector<Episode> DayStats::Episodes() const {
  std::vector<Episode> episodes;
  // True milliseconds since the first minute's start: what the gap is
  // measured on.
  const auto trueMillis = [this](int index, uint32_t millis) {
    return static_cast<TrueMillis>(index - firstIndex_) * kMillisPerMinute + millis % kMillisPerMinute;
  };
  TrueMillis lastAt = 0;
  int lastIndex = 0;
  for (int m = firstIndex_; m <= lastIndex_; ++m) {
    const Minute& minute = minutes_[static_cast<size_t>(m)];
    if (minute.events == 0) continue;
    // The gap runs from the last event of one filled minute to the first of the next, so exactly
    // 30 minutes still continues the episode. It is measured on slot indices because the local
    // time jumps at a clock change.
    if (episodes.empty() || trueMillis(m, minute.first) - lastAt > kEpisodeGapMillis) {
      // The end's pass is settled when an episode closes, from the last filled minute before the
      // gap; the final episode gets its own after the loop.
      if (!episodes.empty()) episodes.back().endSecondPass = SecondPass(lastIndex);
      episodes.push_back({minute.first, minute.last, 0, 0, SecondPass(m), false});
    }
    Episode& episode = episodes.back();
    episode.end = minute.last;
    episode.events += minute.events;
    episode.peakPerMinute = std::max<uint64_t>(episode.peakPerMinute, minute.events);
    lastAt = trueMillis(m, minute.last);
    lastIndex = m;
  }
  if (!episodes.empty()) episodes.back().endSecondPass = SecondPass(lastIndex);
  return episodes;
}

void Totals::Add(uint64_t dayEvents, uint64_t dayStrengthSum, int dayMaxStrength,
                 const std::array<uint64_t, 24>& dayHours) {
  ++days;
  events += dayEvents;
  strengthSum += dayStrengthSum;
  // A day without events brings -1 and so leaves the maximum as it is.
  maxStrength = std::max(maxStrength, dayMaxStrength);
  for (size_t h = 0; h < hours.size(); ++h) hours[h] += dayHours[h];
}

}  // namespace stormstat
