// One lightning event from the moment the poll sees the Error line high:
// stamp, collect, log, show.
#pragma once

namespace stormlog {

// The module's start-up: no event seen in this run yet.
void StartRecording();

// Returns once the event is on the disk and on the screen, or once the wait
// for its end has been given up (then nothing is logged or shown).
void RecordEvent();

}  // namespace stormlog
