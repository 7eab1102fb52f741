// The fake's side of the services of the programs that report in lines:
// the lines a program wrote and the port named at its start. Reset() starts
// them afresh: no lines, no port named. (Whether control reads show the
// register is the port backend's: its limits.)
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

// Called by Reset().
void ResetLines();

}  // namespace platform::fake
