// The fake's side of the services of the programs that report in lines:
// the lines a program wrote, the port named at its start, and whether
// control reads show the register or a driver's copy. Reset() starts them
// afresh: no lines, no port named, control reads the register.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::fake {

// Every report line so far, as UTF-8, without line ends.
const std::vector<std::string>& ReportLines();

// What platform::RequestedPortNumber() answers (0: none named).
void SetRequestedPort(int16_t number);

void SetControlReadsRegister(bool readsRegister);

// Called by Reset().
void ResetLines();

}  // namespace platform::fake
