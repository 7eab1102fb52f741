// The PC's calendar and time of day. The hundredths advance with the clock
// tick of about 55 ms and may stand still between two readings.
#pragma once

#include <cstdint>

namespace platform {

struct TimeOfDay {
  uint8_t hour = 0;        // 0..23
  uint8_t minute = 0;      // 0..59
  uint8_t second = 0;      // 0..59
  uint8_t hundredths = 0;  // 0..99
  bool operator==(const TimeOfDay&) const = default;
};

struct CalendarDate {
  uint16_t year = 1980;
  uint8_t month = 1;  // 1..12
  uint8_t day = 1;    // 1..31
  bool operator==(const CalendarDate&) const = default;
};

TimeOfDay ReadTime();
CalendarDate ReadDate();

// A reading of the platform's monotonic clock, for how long the poll was
// away from the port; its unit is the platform's own.
struct ClockMark {
  uint32_t value = 0;
};

ClockMark ReadClockMark();

// The microseconds that surely passed from `earlier` to `later` (saturated):
// a clock that steps coarsely gives the gap less one step (DOS: the timer
// tick, about 55 ms), so no gap is taken for longer than it was. The hosted
// clocks step by 1 us and wrap after some 71 minutes.
uint32_t MicrosSurelyBetween(ClockMark earlier, ClockMark later);

}  // namespace platform
