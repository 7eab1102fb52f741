/*
 * Plays the unattended mode for a test: the program's calls become text lines, and each pass moves
 * virtual time towards the moment set for the end. Once ServicePass answers false, the program is
 * expected to finish through ServiceEnd, which leaves its body. The settings outlive a run until
 * ResetService.
 */
#include "platform/fake/service.h"

#include <cstdio>

#include "platform/fake/clock.h"
#include "platform/fake/hosttext.h"
#include "platform/program.h"
#include "platform/service.h"

namespace platform::fake {
namespace {

bool requested = false;
// The largest value means no end: the comparison in ServicePass then stays true.
uint64_t endAt = UINT64_MAX;
uint64_t passMicros = 0;
uint64_t passes = 0;
std::vector<std::string> lines;

}  // namespace

void SetServiceRequested(bool on) { requested = on; }
void EndServiceAt(uint64_t micros) { endAt = micros; }
void SetServicePassMicros(uint64_t micros) { passMicros = micros; }
const std::vector<std::string>& ServiceLines() { return lines; }
uint64_t ServicePasses() { return passes; }

void ResetService() {
  requested = false;
  endAt = UINT64_MAX;
  passMicros = 0;
  passes = 0;
  lines.clear();
}

}  // namespace platform::fake

namespace platform {

bool ServiceRequested() { return platform::fake::requested; }

void ServiceReady(lpt::TextView dosFolder, lpt::TextView todayFile, int16_t portNumber, uint16_t base) {
  char port[32];
  std::snprintf(port, sizeof port, " LPT%d %Xh", portNumber, static_cast<unsigned>(base));
  platform::fake::lines.push_back("ready " + platform::fake::Bytes(dosFolder) + " " +
                                  platform::fake::Bytes(todayFile) + port);
}

bool ServicePass() {
  ++platform::fake::passes;
  if (platform::fake::passMicros > 0) platform::fake::Advance(platform::fake::passMicros);
  // Checked after the pass has cost its time: from 0, with 1000 a pass and the end at 5000, four
  // passes answer true and the fifth false.
  return platform::fake::Now() < platform::fake::endAt;
}

void ServiceEventLogged(lpt::TextView reportText, lpt::TextView dayFile) {
  platform::fake::lines.push_back("event " + platform::fake::Bytes(reportText) + " " + platform::fake::Bytes(dayFile));
}

void ServiceWarning(lpt::TextView text) { platform::fake::lines.push_back("warning " + platform::fake::Bytes(text)); }

void ServiceNotice(lpt::TextView text) { platform::fake::lines.push_back("notice " + platform::fake::Bytes(text)); }

void ServiceEnd(uint32_t eventsLogged) {
  // Must come before EndProgram, which throws and so never returns here.
  platform::fake::lines.push_back("end " + std::to_string(eventsLogged));
  EndProgram(0);
}

}  // namespace platform
