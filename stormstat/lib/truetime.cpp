/*
 * Converts between local wall-clock milliseconds and true time by way of a local date and the
 * milliseconds into it. TrueOfLocal and LocalOf settle the clock changes.
 */
#include "stormstat/lib/truetime.h"

#include <cstdio>
#include <limits>

namespace stormstat {

TrueMillis TrueTimeOfWall(WallMillis wall) {
  // Division rounds toward zero, so a negative remainder takes one day off: a wall time of -1 is
  // day -1, its last millisecond.
  const int64_t days = wall / kMillisPerDay - (wall % kMillisPerDay < 0);
  const Date date = DateOfDayNumber(static_cast<int32_t>(days));
  const auto millis = static_cast<uint32_t>(wall - days * kMillisPerDay);
  // The latest reading there is: of the hour given twice, the later.
  return TrueOfLocal(date, millis, std::numeric_limits<TrueMillis>::max());
}

WallMillis WallOfTrueTime(TrueMillis at) {
  const LocalTime local = LocalOf(at);
  return WallTime(local.date, local.millis);
}

int64_t LocalDayOf(TrueMillis at) { return DayNumber(LocalOf(at).date); }

std::string IsoWithOffset(TrueMillis at) {
  const LocalTime local = LocalOf(at);
  // The sign is printed apart from the digits: -90 minutes gives -01:30.
  const int32_t minutes = local.offsetSeconds / 60;
  const int32_t whole = minutes < 0 ? -minutes : minutes;
  const uint32_t seconds = local.millis / 1000;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02u:%02u:%02u%c%02d:%02d", local.date.year, local.date.month,
                local.date.day, seconds / 3600, seconds / 60 % 60, seconds % 60, minutes < 0 ? '-' : '+', whole / 60,
                whole % 60);
  return text;
}

}  // namespace stormstat
