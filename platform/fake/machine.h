// How the fake's services reach each other (the tests use the services'
// own headers): the virtual time's schedule, the ports in use, the file of
// the latest file step, the end of a run, and each service's fresh state.
#pragma once

#include <cstdint>
#include <string>

#include "platform/fake/program.h"
#include "platform/hostports.h"
#include "platform/portbackend.h"

namespace platform::fake {

// When the next scheduled action falls due (UINT64_MAX: none), and when one
// last ran.
uint64_t NextActionTime();
uint64_t LastActionMoment();

// The backend that answers port accesses, and whose clock stands in where
// it has one.
const platform::PortBackend& ActivePorts();

// The clock ReadDate and ReadTime give: `source`, or with null the virtual
// calendar clock (SetClock).
void UseClock(const platform::hostports::ClockSource* source);

// The file the latest file step named, for a runtime stop's report line.
const std::string& LastFilePath();

// Leaves the program's body for Run(): with `result`, or as the end of the
// script.
[[noreturn]] void EndRun(const RunResult& result);
[[noreturn]] void EndScript();

// Each service as on a fresh machine; called by Reset().
void ResetClock();
void ResetKeys();
void ResetPorts();
void ResetConsole();
void ResetSpeaker();
void ResetFiles();

}  // namespace platform::fake
