#include "tests/posix/ports_double.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/posix/ports.h"

namespace portsdouble {

Ports& State() {
  static Ports ports;
  return ports;
}

}  // namespace portsdouble

namespace {

// A write shows on standard error as "port 37A <- 15": from a signal
// handler too, so only write(2).
void ShowWrite(uint16_t address, uint8_t value) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  char line[] = "port 000 <- 00\n";
  line[5] = kDigits[(address >> 8) & 15];
  line[6] = kDigits[(address >> 4) & 15];
  line[7] = kDigits[address & 15];
  line[12] = kDigits[value >> 4];
  line[13] = kDigits[value & 15];
  const ssize_t written = write(2, line, sizeof line - 1);
  (void)written;
}

platform::CalendarDate SimulatedDate() { return portsdouble::State().simulatedDate; }
platform::TimeOfDay SimulatedTime() { return portsdouble::State().simulatedTime; }

}  // namespace

namespace platform::posix::ports {

// LPT_TEST_PORTS_FAIL=CODE makes the set-up fail as a bad setting would.
bool SetUp(char* message, size_t messageSize, int& exitCode) {
  const char* fail = std::getenv("LPT_TEST_PORTS_FAIL");
  if (fail == nullptr) return true;
  std::snprintf(message, messageSize, "LPT_BENCH: unknown setting 'plug=toaster'");
  exitCode = std::atoi(fail);
  return false;
}

// Of the entry, the files under test use the clock and the write.
const platform::PortBackend& Active() {
  static platform::PortBackend backend{};
  const bool simulated = portsdouble::State().simulatedClock;
  backend.readDate = simulated ? SimulatedDate : nullptr;
  backend.readTime = simulated ? SimulatedTime : nullptr;
  backend.write = ShowWrite;
  backend.name = "double";
  return backend;
}

uint8_t Count() { return portsdouble::State().count; }
uint16_t Base(uint8_t number) {
  return number >= 1 && number <= 3 ? portsdouble::State().bases[number - 1] : 0;
}
void Release() { ++portsdouble::State().releases; }

}  // namespace platform::posix::ports
