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

// The demo's port: writes to it reach ShowWrite.
constexpr uint16_t kDemoBase = 0x378;

// A write shows on standard error as "port 37A <- 15": from a signal
// handler too, so only write(2).
void ShowWrite(uint8_t, platform::PortRegister reg, uint8_t value) {
  const uint16_t address = static_cast<uint16_t>(kDemoBase + static_cast<uint16_t>(reg));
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

platform::PortTable DemoTable() { return platform::PortTable{1, {kDemoBase, 0, 0}}; }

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

// Of the entry, the files under test use the write.
const platform::PortBackend& Active() {
  static platform::PortBackend backend{};
  backend.write = ShowWrite;
  backend.name = "double";
  backend.table = DemoTable;
  return backend;
}

const platform::hostports::Simulation* Simulation() { return portsdouble::State().simulation; }

platform::PortTable Table() {
  const portsdouble::Ports& state = portsdouble::State();
  return platform::PortTable{state.count, {state.bases[0], state.bases[1], state.bases[2]}};
}

uint8_t Count() { return portsdouble::State().count; }
uint16_t Base(uint8_t number) {
  return number >= 1 && number <= 3 ? portsdouble::State().bases[number - 1] : 0;
}
void Release() { ++portsdouble::State().releases; }

}  // namespace platform::posix::ports
