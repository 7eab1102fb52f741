/*
 * Converts between local wall-clock time, counted as day number times a day's milliseconds plus
 * the time of day, and true milliseconds since the epoch. TrueTimeOfWall asks mktime, the way back
 * goes through localtime_r, so the results follow the process's time zone. In the hour an autumn
 * change repeats, two true times share one wall time, and TrueTimeOfWall returns the later.
 */
#include "stormstat/truetime.h"

#include <cstdio>
#include <ctime>

namespace stormstat {
namespace {

// Rounds down where / cuts towards zero: -1 by 1000 gives -1, not 0, so remainders are not
// negative before 1970 either.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

tm LocalFields(time_t seconds) {
  tm local{};
  localtime_r(&seconds, &local);
  return local;
}

}  // namespace

TrueMillis TrueTimeOfWall(WallMillis wall) {
  const int64_t days = FloorDiv(wall, kMillisPerDay);
  const int64_t ofDay = wall - days * kMillisPerDay;
  const Date date = DateOfDayNumber(static_cast<int32_t>(days));
  const int64_t seconds = ofDay / 1000;
  bool found = false;
  time_t best = 0;
  // Both readings of the local time; the later of those that are real.
  for (const int dst : {0, 1}) {
    tm fields{};
    fields.tm_year = date.year - 1900;
    fields.tm_mon = date.month - 1;
    fields.tm_mday = date.day;
    fields.tm_hour = static_cast<int>(seconds / 3600);
    fields.tm_min = static_cast<int>(seconds / 60 % 60);
    fields.tm_sec = static_cast<int>(seconds % 60);
    fields.tm_isdst = dst;
    const time_t at = mktime(&fields);
    if (at == static_cast<time_t>(-1)) continue;
    const tm back = LocalFields(at);
    // Compared with `seconds`, since mktime may rewrite `fields`. A DST reading that does not
    // apply can come back with a shifted hour and is then dropped.
    const bool real = back.tm_hour == static_cast<int>(seconds / 3600) &&
                      back.tm_min == static_cast<int>(seconds / 60 % 60) && back.tm_mday == date.day;
    if (real && (!found || at > best)) {
      best = at;
      found = true;
    }
  }
  if (!found) {
    // Skipped by the spring change: the time as the old offset counts it.
    tm fields{};
    fields.tm_year = date.year - 1900;
    fields.tm_mon = date.month - 1;
    fields.tm_mday = date.day;
    fields.tm_hour = static_cast<int>(seconds / 3600);
    fields.tm_min = static_cast<int>(seconds / 60 % 60);
    fields.tm_sec = static_cast<int>(seconds % 60);
    fields.tm_isdst = -1;
    best = mktime(&fields);
  }
  return static_cast<TrueMillis>(best) * 1000 + ofDay % 1000;
}

WallMillis WallOfTrueTime(TrueMillis at) {
  const int64_t seconds = FloorDiv(at, 1000);
  const tm local = LocalFields(static_cast<time_t>(seconds));
  const Date date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
  const int64_t ofDay = ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * int64_t{1000} + (at - seconds * 1000);
  // A leap second, 23:59:60, would run into the next day; it is held at the day's last
  // millisecond.
  return WallTime(date, static_cast<uint32_t>(ofDay < kMillisPerDay ? ofDay : kMillisPerDay - 1));
}

int64_t LocalDayOf(TrueMillis at) { return FloorDiv(WallOfTrueTime(at), kMillisPerDay); }

std::string IsoWithOffset(TrueMillis at) {
  const tm local = LocalFields(static_cast<time_t>(FloorDiv(at, 1000)));
  const long offset = local.tm_gmtoff / 60;
  // The sign is printed apart from the digits: -12600 seconds give -210 minutes, shown as -03:30.
  const long whole = offset < 0 ? -offset : offset;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', whole / 60, whole % 60);
  return text;
}


}  // namespace stormstat
