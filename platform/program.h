// The program's life: the platform's own entry point sets the machine up and
// calls ProgramMain; ending goes through the platform so the console is given
// back in order.
#pragma once

#include <cstdint>

#include "platform/text.h"

// The program's body, defined in each program's main.cpp. When it returns,
// the program ends with exit code 0.
void ProgramMain();

namespace platform {

// Ends the program with the exit code. What the screen shows stays visible.
[[noreturn]] void EndProgram(uint8_t exitCode);

// Stops the program after a failed file step: writes the report line
// "Runtime error N at PLACE." below what the screen shows and ends with exit
// code N. `step` names the failed step (for example "create"); the platform
// forms PLACE from it and the file of that step, or from the caller's
// address where that is what its users know.
[[noreturn]] void RuntimeStop(uint16_t errorNumber, lpt::TextView step);

// Should the program be ended from outside (Ctrl-C, a signal) while it has
// changed a port, the platform writes these two registers back first,
// control then data, where it can (Linux). Forgotten once the program has
// put the port back itself.
void KeepPortForInterrupt(uint16_t controlPort, uint8_t control, uint16_t dataPort, uint8_t data);
void ForgetPortForInterrupt();

// True once after the program was stopped from outside and went on (Ctrl-Z
// or SIGSTOP, then SIGCONT, on Linux): a time it saw nothing. Never on DOS.
bool TakeResumedAfterStop();

}  // namespace platform
