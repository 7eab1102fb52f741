// The bench as one entry of the platforms' table of port backends, and its
// registration as the simulation LPT_BENCH turns on.
#include "platform/portbackend.h"

#include "bench/bench.h"
#include "platform/exitcodes.h"

namespace bench {
namespace {

// A port on the ISA bus, or on a PCI card behind its bridge, takes about a
// microsecond an access.
constexpr uint16_t kBusAccessNanos = 1000;

bool Open(const char* settings, char* message, size_t messageSize, int& exitCode) {
  if (Configure(settings != nullptr ? settings : "", message, messageSize) && StartControl(message, messageSize)) {
    return true;
  }
  exitCode = platform::kExitBadSetting;
  return false;
}

platform::PortTable Table() {
  platform::PortTable table;
  table.count = PortCount();
  for (uint8_t number = 1; number <= kMaxPorts; ++number) table.base[number - 1] = PortBase(number);
  return table;
}

}  // namespace

// The simulated SPP port latches every bit it is given: it has no limits.
const platform::PortBackend kPortBackend = {
    "bench", Open, ReadRegister, WriteRegister, Reset, Table, 0, kBusAccessNanos, nullptr,
};

namespace {

const platform::hostports::Simulation kSimulation = {"LPT_BENCH", &kPortBackend, &kClock};

// Before main: the platform finds the bench only through this.
[[maybe_unused]] const bool registered = (platform::hostports::RegisterSimulation(kSimulation), true);

}  // namespace

}  // namespace bench
