// The PC's clock as the BIOS keeps it: a count of timer ticks since midnight
// (1193182 / 65536 = about 18.2 a second), from which DOS derives the time of
// day, so the hundredths advance in steps of about 55 ms. Pure arithmetic for
// the hosted platforms, which run the clock from a start reading and the time
// that has passed; DOS times the poll's gaps by the tick count (inline here).
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace platform::pcclock {

constexpr uint32_t kTicksPerDay = 0x1800B0;  // the BIOS's midnight roll-over
constexpr uint32_t kMicrosPerTick = 54925;    // 65536 clocks of 1193182 Hz

struct Reading {
  CalendarDate date;
  TimeOfDay time;
};

// The tick count since midnight that the time of day falls in.
uint32_t TicksOfTime(const TimeOfDay& time);

// The time of day DOS shows for a tick count since midnight.
TimeOfDay TimeOfTicks(uint32_t ticks);

// The reading `elapsedMicros` after a clock that was set to `start`: whole
// ticks only, the date moved on across midnight (month lengths and leap years
// of the Gregorian calendar).
Reading Advance(const Reading& start, uint64_t elapsedMicros);

// The next calendar day.
CalendarDate NextDay(const CalendarDate& date);

// The microseconds that surely passed from one reading of the tick count to
// a later one: a reading may come anywhere in its tick, so one tick less (0
// for readings a tick apart). The count starts again at midnight; a day
// or more apart reads as less. Saturated.
constexpr uint32_t MicrosSurelyBetweenTicks(uint32_t earlier, uint32_t later) {
  const uint32_t ticks = later >= earlier ? later - earlier : later + kTicksPerDay - earlier;
  if (ticks <= 1) return 0;
  if (ticks - 1 > UINT32_MAX / kMicrosPerTick) return UINT32_MAX;
  return (ticks - 1) * kMicrosPerTick;
}

}  // namespace platform::pcclock
