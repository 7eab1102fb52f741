#include "stormstat/lib/clock.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace stormstat {
namespace {

constexpr int64_t kSecondsPerDay = 86'400;

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

int32_t OffsetAt(int64_t seconds) {
  const time_t at = static_cast<time_t>(seconds);
  tm local{};
  localtime_r(&at, &local);
  return static_cast<int32_t>(local.tm_gmtoff);
}

// A skipped local time, as the C library places it.
TrueMillis Skipped(const Date& date, uint32_t millis) {
  tm fields{};
  fields.tm_year = date.year - 1900;
  fields.tm_mon = date.month - 1;
  fields.tm_mday = date.day;
  const uint32_t seconds = millis / 1000;
  fields.tm_hour = static_cast<int>(seconds / 3600);
  fields.tm_min = static_cast<int>(seconds / 60 % 60);
  fields.tm_sec = static_cast<int>(seconds % 60);
  fields.tm_isdst = -1;
  return static_cast<TrueMillis>(mktime(&fields)) * 1000 + millis % 1000;
}

}  // namespace

LocalTime LocalOf(TrueMillis at) {
  const int64_t seconds = FloorDiv(at, 1000);
  const int32_t offset = OffsetAt(seconds);
  const int64_t local = seconds + offset;
  const int64_t days = FloorDiv(local, kSecondsPerDay);
  LocalTime time;
  time.date = DateOfDayNumber(static_cast<int32_t>(days));
  time.millis = static_cast<uint32_t>((local - days * kSecondsPerDay) * 1000 + (at - seconds * 1000));
  time.offsetSeconds = offset;
  return time;
}

Readings ReadingsOf(const Date& date, uint32_t millis) {
  // The local time counted as if it were UTC; the true time is that less
  // the offset in force then. An offset changes at most once around a
  // day, so the offsets a day before and after are all there can be.
  const int64_t asUtc = int64_t{DayNumber(date)} * kSecondsPerDay + millis / 1000;
  int32_t offsets[2] = {OffsetAt(asUtc - kSecondsPerDay), OffsetAt(asUtc + kSecondsPerDay)};
  if (offsets[0] < offsets[1]) {
    // The larger offset gives the earlier true time.
    const int32_t larger = offsets[1];
    offsets[1] = offsets[0];
    offsets[0] = larger;
  }
  Readings readings;
  for (int i = 0; i < 2; ++i) {
    if (i == 1 && offsets[1] == offsets[0]) break;
    const int64_t seconds = asUtc - offsets[i];
    if (OffsetAt(seconds) == offsets[i]) readings.at[readings.count++] = seconds * 1000 + millis % 1000;
  }
  return readings;
}

TrueMillis TrueOfLocal(const Date& date, uint32_t millis, TrueMillis notAfter) {
  const Readings readings = ReadingsOf(date, millis);
  if (readings.count == 0) return Skipped(date, millis);
  for (int i = readings.count - 1; i > 0; --i) {
    if (readings.at[i] <= notAfter) return readings.at[i];
  }
  return readings.at[0];
}

TrueMillis TrueOfLocalAfter(const Date& date, uint32_t millis, TrueMillis notBefore) {
  const Readings readings = ReadingsOf(date, millis);
  if (readings.count == 0) return Skipped(date, millis);
  for (int i = 0; i < readings.count - 1; ++i) {
    if (readings.at[i] >= notBefore) return readings.at[i];
  }
  return readings.at[readings.count - 1];
}

TrueMillis LocalDayCache::TrueOfLocalAfter(const Date& date, uint32_t millis, TrueMillis notBefore) {
  if (date != date_) {
    date_ = date;
    const int32_t day = DayNumber(date);
    // The offsets a day before the local day and a day after it: the same,
    // and no change falls in between (changes are months apart).
    const int64_t start = int64_t{day} * kSecondsPerDay;
    const int32_t before = OffsetAt(start - kSecondsPerDay);
    uniform_ = before == OffsetAt(start + 2 * kSecondsPerDay);
    offset_ = before;
    dayStart_ = (int64_t{day} * kSecondsPerDay - offset_) * 1000;
  }
  if (!uniform_) return stormstat::TrueOfLocalAfter(date, millis, notBefore);
  return dayStart_ + millis;
}


TrueMillis LineClock::At(const Date& date, uint32_t millis, TrueMillis notBefore, TrueMillis notAfter) {
  if (date != day_) {
    day_ = date;
    last_ = latest_;
  }
  last_ = zone_.TrueOfLocalAfter(date, millis, std::max(last_, notBefore));
  if (last_ > notAfter) last_ = TrueOfLocal(date, millis, notAfter);
  if (last_ > latest_) latest_ = last_;
  return last_;
}

TrueMillis LineClock::AtSecondPass(const Date& date, uint32_t millis) {
  const Readings readings = ReadingsOf(date, millis);
  if (readings.count == 0) return At(date, millis, INT64_MIN, INT64_MAX);
  day_ = date;
  last_ = readings.at[readings.count - 1];
  latest_ = std::max(latest_, last_);
  return last_;
}

void LineClock::AtAll(const EventLine* events, size_t count, TrueMillis* at) {
  size_t done = 0;
  while (done < count) {
    const Date date = events[done].date;
    TrueMillis dayStart = 0;
    if (!(date == day_ && zone_.UniformDay(date, dayStart))) {
      at[done] = At(date, events[done].millis);
      ++done;
      continue;
    }
    // Times of one day in one offset grow with the millis: the latest is
    // the largest of them.
    uint32_t largest = 0;
    for (; done < count && events[done].date == date; ++done) {
      const uint32_t millis = events[done].millis;
      at[done] = dayStart + millis;
      largest = std::max(largest, millis);
    }
    last_ = at[done - 1];
    latest_ = std::max(latest_, dayStart + largest);
  }
}

bool DayHasChange(const Date& date) {
  const int64_t start = int64_t{DayNumber(date)} * kSecondsPerDay;
  return OffsetAt(start - kSecondsPerDay) != OffsetAt(start + 2 * kSecondsPerDay);
}

bool InSecondPass(const Date& date, uint32_t millis, TrueMillis at) {
  const Readings readings = ReadingsOf(date, millis);
  return readings.count == 2 && at == readings.at[1];
}

bool InSecondPass(TrueMillis at) {
  const LocalTime local = LocalOf(at);
  return InSecondPass(local.date, local.millis, at);
}

namespace {

// The instant (s) of the change of offset around the local day that
// starts, counted as UTC, at `start`: the first second with the later
// offset.
int64_t ChangeAround(int64_t start, int32_t before) {
  int64_t low = start - kSecondsPerDay, high = start + 2 * kSecondsPerDay;
  while (high - low > 1) {
    const int64_t middle = low + (high - low) / 2;
    (OffsetAt(middle) == before ? low : high) = middle;
  }
  return high;
}

}  // namespace

bool SecondPassSpan(const Date& date, TrueMillis& from, TrueMillis& to) {
  const int64_t start = int64_t{DayNumber(date)} * kSecondsPerDay;
  const int32_t before = OffsetAt(start - kSecondsPerDay), after = OffsetAt(start + 2 * kSecondsPerDay);
  if (after >= before) return false;
  const int64_t change = ChangeAround(start, before);
  // The offsets a day either side may differ by a change on the day
  // before or after: the clock must be set back to a time of this day.
  if (FloorDiv(change + after, kSecondsPerDay) != DayNumber(date)) return false;
  from = change * 1000;
  to = (change + before - after) * 1000;
  return true;
}

std::string SecondPassNote(const Date& date) {
  // The repeated span: from the local time the clock is set back to, as
  // long as the offsets differ.
  const int64_t start = int64_t{DayNumber(date)} * kSecondsPerDay;
  const int32_t before = OffsetAt(start - kSecondsPerDay), after = OffsetAt(start + 2 * kSecondsPerDay);
  const int64_t change = ChangeAround(start, before);
  const int64_t from = change + after, to = change + before;
  char text[160];
  const auto clock = [](int64_t local) {
    const int64_t second = ((local % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
    char hhmm[8];
    std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60));
    return std::string(hhmm);
  };
  std::snprintf(text, sizeof text, "%s %s-%s of %04d-%02d-%02d the second time, after summer time ended (%s)",
                kSecondPassMark, clock(from).c_str(), clock(to).c_str(), date.year, date.month, date.day,
                OffsetText(after).c_str());
  return text;
}

std::string OffsetText(int32_t offsetSeconds) {
  const int32_t minutes = (offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) / 60;
  char text[16];
  std::snprintf(text, sizeof text, "%c%02d:%02d", offsetSeconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return text;
}

TrueMillis TrueNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<TrueMillis>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

int64_t MonotonicMillis() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace stormstat
