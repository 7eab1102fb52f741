#include "platform/fake/lines.h"

#include "platform/portaccess.h"
#include "platform/portrequest.h"
#include "platform/reportline.h"

namespace fake {
namespace {

std::vector<std::string> reportLines;
int16_t requestedPort = 0;
bool controlReadsRegister = true;

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

const std::vector<std::string>& ReportLines() { return reportLines; }
void SetRequestedPort(int16_t number) { requestedPort = number; }
void SetControlReadsRegister(bool readsRegister) { controlReadsRegister = readsRegister; }

void ResetLines() {
  reportLines.clear();
  requestedPort = 0;
  controlReadsRegister = true;
}

}  // namespace fake

namespace platform {

void WriteReportLine(lpt::TextView text) {
  std::string line;
  for (uint16_t i = 0; i < text.length; ++i) fake::AppendUtf8(line, lpt::UnicodeFromCp437(text[i]));
  fake::reportLines.push_back(line);
}

int16_t RequestedPortNumber() { return fake::requestedPort; }

bool ControlReadsRegister() { return fake::controlReadsRegister; }

}  // namespace platform
