#include "tests/posix/ports_double.h"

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

// Only the clock of the entry is looked at by the files under test.
const platform::PortBackend& Active() {
  static platform::PortBackend backend{};
  const bool simulated = portsdouble::State().simulatedClock;
  backend.readDate = simulated ? SimulatedDate : nullptr;
  backend.readTime = simulated ? SimulatedTime : nullptr;
  return backend;
}

uint8_t Count() { return portsdouble::State().count; }
uint16_t Base(uint8_t number) {
  return number >= 1 && number <= 3 ? portsdouble::State().bases[number - 1] : 0;
}
void Release() { ++portsdouble::State().releases; }

}  // namespace platform::posix::ports
