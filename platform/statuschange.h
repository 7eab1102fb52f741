// Waiting on the port instead of polling it, where the port can tell when
// its Error line changes (GPIO's edge events, timestamped by the kernel).
// Every other port (a PC's, the bench, DOS, the test fake) answers at once,
// so a program's loop stays the one poll loop everywhere.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace platform {

// "Key waiting?" for a loop that watches the Error line: where the port
// tells its changes, first sleeps until Error changes, a key comes, a
// signal arrives or `milliseconds` have passed; elsewhere asks at once.
// Brings the screen up to date before it sleeps.
bool KeyPressedOrStatusChange(uint16_t milliseconds);

// Where the port timestamps its edges: the date and time of day (local
// time) at which the Error high that the last status read showed began,
// given once. False elsewhere, or when the moment is not known: the caller
// then reads the clock itself.
bool TakeErrorRiseMoment(CalendarDate& date, TimeOfDay& time);

}  // namespace platform
