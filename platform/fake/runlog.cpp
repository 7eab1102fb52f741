/*
 * Keeps what a program reports to its run log as plain text records in memory, in call order.
 * Passes are only counted, so they leave no record between a start and an end.
 */
#include "platform/fake/runlog.h"

#include <cstdio>
#include <string>

#include "platform/fake/hosttext.h"
#include "platform/runlog.h"

namespace platform::fake {
namespace {

std::vector<std::string> records;
uint64_t passes = 0;

}  // namespace

const std::vector<std::string>& RunLogRecords() { return records; }
uint64_t RunLogPasses() { return passes; }

void ResetRunLog() {
  records.clear();
  passes = 0;
}

}  // namespace platform::fake

namespace platform {

void RunLogStart(lpt::TextView dosFolder, int16_t portNumber, uint16_t base) {
  char port[32];
  // The longest result, " LPT-32768 FFFFh", has 16 characters and fits with its terminator.
  std::snprintf(port, sizeof port, " LPT%d %Xh", portNumber, static_cast<unsigned>(base));
  platform::fake::records.push_back("start " + platform::fake::Bytes(dosFolder) + port);
}

void RunLogPass() { ++platform::fake::passes; }

void RunLogMissed(uint8_t count, lpt::TextView during) {
  // to_string writes the count as digits; appended directly, a uint8_t would become a single
  // character.
  platform::fake::records.push_back("missed " + std::to_string(count) + " " + platform::fake::Bytes(during));
}

void RunLogEndByKey() { platform::fake::records.push_back("end F10"); }

}  // namespace platform
