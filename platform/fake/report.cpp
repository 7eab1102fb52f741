/*
 * Stores the report and progress lines of a program under test and hands it the port number, pass
 * count and stop signal the test prepared. Both kinds of line pass through HostText on their way
 * into their lists. A stop needs both sides: the test sets the number of checks, and the program
 * must call CatchStopRequests before StopRequested can answer true.
 */
#include "platform/fake/report.h"

#include <cstdint>

#include "platform/fake/hosttext.h"
#include "platform/portrequest.h"
#include "platform/reportline.h"
#include "platform/stoprequest.h"

namespace platform::fake {
namespace {

std::vector<std::string> reportLines;
int16_t requestedPort = 0;
size_t lostFrom = SIZE_MAX;
uint32_t requestedPasses = 1;
std::vector<std::string> progressLines;
bool stopsCaught = false;
uint32_t stopAfter = UINT32_MAX;
uint32_t stopChecks = 0;

std::string HostText(lpt::TextView text) {
  std::string line;
  for (uint16_t i = 0; i < text.length; ++i) AppendCp437(line, text[i]);
  return line;
}

}  // namespace

const std::vector<std::string>& ReportLines() { return reportLines; }
void SetRequestedPort(int16_t number) { requestedPort = number; }
void LoseReportLinesFrom(size_t index) { lostFrom = index; }
void SetRequestedPasses(uint32_t passes) { requestedPasses = passes; }
const std::vector<std::string>& ProgressLines() { return progressLines; }
void StopAfterChecks(uint32_t checks) { stopAfter = checks; }
bool StopsCaught() { return stopsCaught; }

void ResetReport() {
  reportLines.clear();
  requestedPort = 0;
  lostFrom = SIZE_MAX;
  requestedPasses = 1;
  progressLines.clear();
  stopsCaught = false;
  stopAfter = UINT32_MAX;
  stopChecks = 0;
}

}  // namespace platform::fake

namespace platform {

bool WriteReportLine(lpt::TextView text) {
  platform::fake::reportLines.push_back(platform::fake::HostText(text));
  return platform::fake::reportLines.size() <= platform::fake::lostFrom;
}

void ShowProgress(lpt::TextView text) { platform::fake::progressLines.push_back(platform::fake::HostText(text)); }

int16_t RequestedPortNumber() { return platform::fake::requestedPort; }
uint32_t RequestedPasses() { return platform::fake::requestedPasses; }

void CatchStopRequests() { platform::fake::stopsCaught = true; }

bool StopRequested() {
  // Checks made before CatchStopRequests are not counted.
  if (!platform::fake::stopsCaught) return false;
  // With stopAfter 2, the first two counted checks give false and the third gives true (3 > 2).
  // The default UINT32_MAX is a value the counter cannot exceed, so no stop comes.
  return ++platform::fake::stopChecks > platform::fake::stopAfter;
}

}  // namespace platform
