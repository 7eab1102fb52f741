// portcheck's run: the port taken from the command line or the dialog, the
// data latch, the plug looked for with the control lines untouched, then
// (only with a plug) the control latch and the plug's wires, the port put
// back as found, the verdict and the exit code.
#pragma once

#include <cstdint>

namespace portcheck {

// The exit codes, one an outcome (2, a bad argument or a port not installed,
// is platform::kExitBadSetting; the Linux start-up adds 10..13 for a port
// that cannot be reached and 14 for a terminal that cannot show the dialog).
constexpr uint8_t kExitPassed = 0;
constexpr uint8_t kExitFailed = 1;      // a check failed
constexpr uint8_t kExitNoPlug = 3;      // nothing answers: only the data register checked
constexpr uint8_t kExitNoPort = 4;      // the BIOS table lists no port
constexpr uint8_t kExitReportLost = 5;  // a report line could not be written

[[noreturn]] void RunProgram();

}  // namespace portcheck
