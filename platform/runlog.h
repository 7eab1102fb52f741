// The record of when the logger ran, kept beside its day files: a day
// without a file is then either quiet (the logger ran) or not recorded (it
// did not). On Linux this is the file stormlog.runs, one line a record,
// each on the disk before the program goes on; DOS keeps none, so its files
// stay as they always were.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace platform {

// Logging begins on port `portNumber` (1..3) at the base address `base`,
// its day files in `dosFolder` ("c:\Zorodavi"). A failed write stops the
// program as a failed day-file step does.
void RunLogStart(lpt::TextView dosFolder, int16_t portNumber, uint16_t base);

// Once per poll pass, cheap: a "running" record once an hour, so that a
// crash or a power cut can be bounded to the hour.
void RunLogPass();

// The receiver counted `count` for strikes the poll did not see, found
// after a pause of the poll named by `during` ("write": the file step of an
// event, "late": a look that came late, both then also logged as an event
// of its own; "help", "reset", "test", "stop": cleared and logged nowhere
// else). A failed write stops the program
// as a failed day-file step does.
void RunLogMissed(uint8_t count, lpt::TextView during);

// The user ended the run (F10). A signal and a runtime stop end the run's
// record by themselves.
void RunLogEndByKey();

}  // namespace platform
