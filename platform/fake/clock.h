// The fake's virtual time and its calendar clock. Nothing moves by itself:
// delays, port accesses and key polls move the time on, and what a test
// scheduled runs once the time reaches it.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/clock.h"

namespace platform::fake {

uint64_t Now();                 // virtual microseconds
void Advance(uint64_t micros);  // runs what falls due on the way
// Advance for time a waiting loop leaps over because nothing falls due in
// it: the poll's clock (ReadClockMark) leaves it out, as the loop would
// have looked all along. What the action at its end advances counts.
void Skip(uint64_t micros);
// Runs `action` when virtual time reaches `atMicros` (at once if passed).
void At(uint64_t atMicros, std::function<void()> action);

// The calendar clock reads this date and time now and runs on with the
// virtual time (unless a port backend brings a clock of its own).
void SetClock(const platform::CalendarDate& date, const platform::TimeOfDay& time);

}  // namespace platform::fake
