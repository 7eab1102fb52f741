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
// Runs `action` when virtual time reaches `atMicros` (at once if passed).
void At(uint64_t atMicros, std::function<void()> action);

// The calendar clock reads this date and time now and runs on with the
// virtual time (unless a port backend brings a clock of its own).
void SetClock(const platform::CalendarDate& date, const platform::TimeOfDay& time);

}  // namespace platform::fake
