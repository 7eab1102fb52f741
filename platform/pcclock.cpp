/*
 * Converts between a time of day and a count of timer ticks since midnight, and moves a reading
 * forward by elapsed time. Advance turns the start time into ticks, adds the elapsed ticks, takes
 * off whole days while stepping the date, and turns the rest back into a time. No state is kept
 * between calls.
 */
#include "platform/pcclock.h"

namespace platform::pcclock {
namespace {

// The timer's input clock and its divisor 65536 give one tick.
constexpr uint64_t kTimerHz = 1193182;
constexpr uint64_t kTickDivisor = 65536;
constexpr uint64_t kCentisecondsPerDay = 8640000;

bool IsLeapYear(uint16_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

uint8_t DaysInMonth(uint16_t year, uint8_t month) {
  constexpr uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[(month - 1) % 12];
}

}  // namespace

uint32_t TicksOfTime(const TimeOfDay& time) {
  const uint64_t centiseconds =
      ((time.hour * 60ull + time.minute) * 60ull + time.second) * 100ull + time.hundredths;
  // Round up, so the tick read back shows at least the time that was set.
  uint64_t ticks = (centiseconds * kTicksPerDay + kCentisecondsPerDay - 1) / kCentisecondsPerDay;
  // The last hundredths of a day round up to a full day: 23:59:59.99 gives 1573040, one past the
  // last tick.
  if (ticks >= kTicksPerDay) ticks = kTicksPerDay - 1;
  return static_cast<uint32_t>(ticks);
}

TimeOfDay TimeOfTicks(uint32_t ticks) {
  // Rounds down, the counterpart of the rounding up in TicksOfTime: 0.01 s becomes tick 1, which
  // reads back as 0.05 s.
  const uint64_t centiseconds = static_cast<uint64_t>(ticks % kTicksPerDay) * kCentisecondsPerDay / kTicksPerDay;
  TimeOfDay time;
  time.hundredths = static_cast<uint8_t>(centiseconds % 100);
  time.second = static_cast<uint8_t>(centiseconds / 100 % 60);
  time.minute = static_cast<uint8_t>(centiseconds / 6000 % 60);
  time.hour = static_cast<uint8_t>(centiseconds / 360000);
  return time;
}

CalendarDate NextDay(const CalendarDate& date) {
  CalendarDate next = date;
  // The length is that of the old month: 28 February 2023 becomes 1 March, in 2024 the 29th.
  if (++next.day > DaysInMonth(date.year, date.month)) {
    next.day = 1;
    if (++next.month > 12) {
      next.month = 1;
      ++next.year;
    }
  }
  return next;
}

Reading Advance(const Reading& start, uint64_t elapsedMicros) {
  // Seconds and the rest apart, so that years of run time cannot overflow.
  const uint64_t timerCycles =
      elapsedMicros / 1000000ull * kTimerHz + elapsedMicros % 1000000ull * kTimerHz / 1000000ull;
  // A tick not yet complete is dropped: one second is 1193182 cycles, so 18 ticks.
  const uint64_t elapsedTicks = timerCycles / kTickDivisor;
  uint64_t ticks = TicksOfTime(start.time) + elapsedTicks;
  Reading now;
  now.date = start.date;
  while (ticks >= kTicksPerDay) {
    ticks -= kTicksPerDay;
    now.date = NextDay(now.date);
  }
  now.time = TimeOfTicks(static_cast<uint32_t>(ticks));
  return now;
}

}  // namespace platform::pcclock
