// True time beside the day files' local times. The files carry local
// wall-clock times without an offset; spans between them ("ago", the last
// hour, the all-clear countdown) must be true elapsed time, or a change of
// summer time adds or takes an hour. The time zone's rules convert; a
// monotonic clock paces the screen.
#pragma once

#include <cstdint>
#include <string>

#include "stormstat/lib/dayline.h"

namespace stormstat {

// Milliseconds since 1970-01-01 00:00 UTC.
using TrueMillis = int64_t;

// Local wall-clock time as one number: days since 1970 x ms a day + the ms
// of the day, the way the day files count. Not a time line: a change of
// summer time repeats or skips an hour of it.
using WallMillis = int64_t;
inline WallMillis WallTime(const Date& date, uint32_t millis) {
  return WallMillis{DayNumber(date)} * kMillisPerDay + millis;
}

// The local date and time of day of a true time, with its offset from UTC.
struct LocalTime {
  Date date;
  uint32_t millis = 0;         // of the day
  int32_t offsetSeconds = 0;   // east of UTC
};

LocalTime LocalOf(TrueMillis at);

// The true times a local time of the zone stands for, earliest first: one
// as a rule, two in the hour the autumn change repeats, none in the hour
// the spring change skips.
struct Readings {
  int count = 0;
  TrueMillis at[2] = {0, 0};
};
Readings ReadingsOf(const Date& date, uint32_t millis);

// One true time for a local time: the latest reading not after `notAfter`
// (a time read now cannot lie ahead; of two, the later keeps a span from it
// short, never an early all-clear), else the earliest. A skipped local time
// is taken as mktime takes it with tm_isdst = -1.
TrueMillis TrueOfLocal(const Date& date, uint32_t millis, TrueMillis notAfter);
// For times read in order from a file: the earliest reading not before
// `notBefore` (the repeated hour follows the first), else the latest.
TrueMillis TrueOfLocalAfter(const Date& date, uint32_t millis, TrueMillis notBefore);

// TrueOfLocalAfter for many times in a row: a local day with one offset
// throughout (nearly every day) is looked up once.
class LocalDayCache {
 public:
  TrueMillis TrueOfLocalAfter(const Date& date, uint32_t millis, TrueMillis notBefore);
  // The true time of the day's midnight when `date` is the day looked up
  // last and it has one offset throughout: the fast way for a line.
  bool UniformDay(const Date& date, TrueMillis& dayStart) const {
    dayStart = dayStart_;
    return uniform_ && date == date_;
  }

 private:
  Date date_{};
  bool uniform_ = false;
  int32_t offset_ = 0;
  TrueMillis dayStart_ = 0;
};

// The true times of day files' lines read in the order of the lines, days
// in order of date: the one place that says which pass of the hour the
// autumn change repeats a line is in. A line is in the first pass until
// the file goes back in time within that hour; a day follows the latest
// line of the days before.
class LineClock {
 public:
  TrueMillis At(const Date& date, uint32_t millis) {
    // Nearly every line: a day of one offset, looked up already.
    TrueMillis dayStart = 0;
    if (date == day_ && zone_.UniformDay(date, dayStart)) {
      last_ = dayStart + millis;
      if (last_ > latest_) latest_ = last_;
      return last_;
    }
    return At(date, millis, INT64_MIN, INT64_MAX);
  }
  // At for each of a run of lines, into `at`: a run of one date on a day
  // of one offset (nearly every run) without a look-up per line.
  void AtAll(const EventLine* events, size_t count, TrueMillis* at);
  // The same for a line read live: written no earlier than `notBefore`
  // (it was not there at an earlier look) and no later than `notAfter`
  // (a line read now is not ahead of the clock).
  TrueMillis At(const Date& date, uint32_t millis, TrueMillis notBefore, TrueMillis notAfter);
  // A line taken again, in the second pass of the local time the autumn
  // change gives twice, where more than the order knows it (a file's
  // modification time); the lines after it follow it.
  TrueMillis AtSecondPass(const Date& date, uint32_t millis);

 private:
  LocalDayCache zone_;
  Date day_{};
  TrueMillis last_ = INT64_MIN, latest_ = INT64_MIN;
};

// Whether the local day has a change of summer time (two offsets).
bool DayHasChange(const Date& date);
// Whether `at`, the true time of the local time `millis` of `date`, is the
// second reading of a local time the autumn change gives twice.
bool InSecondPass(const Date& date, uint32_t millis, TrueMillis at);
// The same for a true time alone, its local time by the zone's rules.
bool InSecondPass(TrueMillis at);
// The true times from and to which the second pass of the local day's
// repeated hour runs; false on a day without one.
bool SecondPassSpan(const Date& date, TrueMillis& from, TrueMillis& to);
// The mark after a time of that second pass, and what it means.
inline constexpr const char* kSecondPassMark = "*";
// "* 02:00-03:00 of 2026-10-25 the second time, after summer time ended
// (+01:00)": the line under a report that marks such times.
std::string SecondPassNote(const Date& date);

// "+02:00": an offset from UTC as ISO 8601 writes it.
std::string OffsetText(int32_t offsetSeconds);

// The system's clock as true time, and a clock that never steps, for
// pacing.
TrueMillis TrueNow();
int64_t MonotonicMillis();

}  // namespace stormstat
