// One lightning event from the moment the poll sees the Error line high:
// stamp, collect, log, show.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/text.h"

namespace stormlog {

// What one event left: its stamp and the texts of its event line.
struct LoggedEvent {
  platform::CalendarDate date;
  platform::TimeOfDay time;
  int16_t milliStamp = 0;
  lpt::Text dateText;
  lpt::Text timeText;
  lpt::Text strengthText;
};

// The module's start-up: no event seen in this run yet.
void StartRecording();

// Stamps the event, waits for its end and appends its event line to the
// day's file. False when the wait was given up (the Error line stayed high):
// nothing is logged, and `event` holds only the stamp of the rise.
bool LogEvent(LoggedEvent& event);

// Returns once the event is on the disk and on the screen, or once the wait
// for its end has been given up (then nothing is logged or shown).
void RecordEvent();

}  // namespace stormlog
