// The fake's side of the services of the report programs: the report lines
// a program wrote, the port and passes named at its start, the progress
// shown and the stop requests. Reset() starts them afresh: no report lines,
// no port named. (Whether control reads show the register is the port
// backend's: its limits.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::fake {

// Every report line so far, as UTF-8, without line ends.
const std::vector<std::string>& ReportLines();

// What platform::RequestedPortNumber() answers (0: none named).
void SetRequestedPort(int16_t number);

// From the line with this index (0: the first) on, WriteReportLine says
// the line was lost; ReportLines() still holds it.
void LoseReportLinesFrom(size_t index);

// What platform::RequestedPasses() answers (1 unless set).
void SetRequestedPasses(uint32_t passes);

// Every progress line shown, in order (the fake shows each one).
const std::vector<std::string>& ProgressLines();

// Once the program caught stop requests, StopRequested() answers false
// `checks` times, then true: a Ctrl-C after that many passes.
void StopAfterChecks(uint32_t checks);
bool StopsCaught();

// Called by Reset().
void ResetReport();

}  // namespace platform::fake
