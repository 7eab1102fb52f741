/*
 * Keeps a program's report lines in memory for a test to read and answers its question for a port
 * number from a value the test set beforehand.
 */
#include "platform/fake/lines.h"

#include <cstdint>

#include "platform/fake/hosttext.h"
#include "platform/portrequest.h"
#include "platform/reportline.h"

namespace platform::fake {
namespace {

std::vector<std::string> reportLines;
int16_t requestedPort = 0;
size_t lostFrom = SIZE_MAX;

}  // namespace

const std::vector<std::string>& ReportLines() { return reportLines; }
void SetRequestedPort(int16_t number) { requestedPort = number; }
void LoseReportLinesFrom(size_t index) { lostFrom = index; }

void ResetLines() {
  reportLines.clear();
  requestedPort = 0;
  lostFrom = SIZE_MAX;
}

}  // namespace platform::fake

namespace platform {

bool WriteReportLine(lpt::TextView text) {
  std::string line;
  for (uint16_t i = 0; i < text.length; ++i) platform::fake::AppendCp437(line, text[i]);
  platform::fake::reportLines.push_back(line);
  return platform::fake::reportLines.size() <= platform::fake::lostFrom;
}

int16_t RequestedPortNumber() { return platform::fake::requestedPort; }

}  // namespace platform
