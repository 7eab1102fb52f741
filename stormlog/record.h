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

// Right after an event's file step: a strike that came and went during it
// left its count with the receiver, and the next event would carry it. When
// Error is low and the count is not 0, that count is logged as an event of
// its own, stamped now with WaitCount 0, the count cleared, and the run log
// told ("missed N write"); true then, and the caller shows it. Looked for
// once per event: the second file step is as short as the first.
bool LogEventMissedMeanwhile(LoggedEvent& event);

// The same once-only check at a look of the poll that came late
// (LookComesLate) and found Error low: a strike may have come and gone
// while the poll was held up. Told to the run log as "missed N late".
bool LogEventMissedLate(LoggedEvent& event);

// Returns once the event is on the disk and on the screen, or once the wait
// for its end has been given up (then nothing is logged or shown); an event
// found after its file step (LogEventMissedMeanwhile) is logged and shown
// too.
void RecordEvent();

// LogEventMissedLate, and the event found shown.
void RecordEventMissedLate();

}  // namespace stormlog
