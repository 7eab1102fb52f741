// True time (UTC milliseconds) beside the day files' local wall-clock
// time: the alert measures its spans in true time, so that the hour a
// clock change adds or takes is neither counted nor skipped.
#pragma once

#include <string>

#include "stormstat/lib/alert.h"
#include "stormstat/lib/clock.h"

namespace stormstat {

// The true time of a local time of the day files, by the time-zone rules.
// A local time the autumn change gives twice is taken as the later one (a
// span measured from it can only come out longer: never an early
// all-clear); one the spring change skips, as the time it would have been.
TrueMillis TrueTimeOfWall(WallMillis wall);
// The local day number (days since 1970 of the local date) of a true time.
int64_t LocalDayOf(TrueMillis at);
// The local wall-clock time of a true time.
WallMillis WallOfTrueTime(TrueMillis at);
// "2026-07-14T15:32:07+02:00": the local time of `at` with its offset
// from UTC, to whole seconds.
std::string IsoWithOffset(TrueMillis at);

}  // namespace stormstat
