// The PC's clock as the BIOS keeps it: a count of timer ticks since midnight
// (1193182 / 65536 = about 18.2 a second), from which DOS derives the time of
// day, so the hundredths advance in steps of about 55 ms. Pure arithmetic for
// the hosted platforms, which run the clock from a start reading and the time
// that has passed.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace platform::pcclock {

constexpr uint32_t kTicksPerDay = 0x1800B0;  // the BIOS's midnight roll-over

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

}  // namespace platform::pcclock
