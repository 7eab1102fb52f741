#include "platform/posix/ports.h"

#include <cstdlib>
#include <cstring>

#include "platform/exitcodes.h"
#include "platform/hostports.h"
#include "platform/posix/backends.h"
#include "platform/posix/portfailure.h"
#include "platform/trace/porttrace.h"

namespace platform::posix::ports {
namespace {

// What stands before the set-up and after the release: no port at all, so
// every access meets the empty bus.
bool OpenNothing(const char*, char*, size_t, int&) { return true; }
uint8_t ReadNothing(uint8_t, platform::PortRegister) { return platform::kEmptyBus; }
void WriteNothing(uint8_t, platform::PortRegister, uint8_t) {}
void ReleaseNothing() {}
platform::PortTable NoTable() { return platform::PortTable{}; }

const platform::PortBackend kNoPorts = {
    "none", OpenNothing, ReadNothing, WriteNothing, ReleaseNothing, NoTable, 0, 0, nullptr,
};

// The backends LPT_ACCESS names, and room for the ones a build adds (GPIO
// where libgpiod was found); a registered simulation (the bench), when its
// variable is set, takes their place.
constexpr size_t kMaxRealPorts = 4;
const platform::PortBackend* realPorts[kMaxRealPorts] = {&kPpdev, &kDirect};
size_t realPortCount = 2;
constexpr const char* kGpioAccess = "gpio";

const platform::PortBackend* active = &kNoPorts;
const platform::hostports::Simulation* simulated = nullptr;

bool ChooseAccess(const platform::PortBackend*& chosen, const Failure& failure) {
  const char* value = getenv("LPT_ACCESS");
  if (value == nullptr || *value == '\0') value = kPpdev.name;
  for (size_t i = 0; i < realPortCount; ++i) {
    if (strcmp(value, realPorts[i]->name) == 0) {
      chosen = realPorts[i];
      return true;
    }
  }
  if (strcmp(value, kGpioAccess) == 0) {
    return failure.Report(kExitBadSetting,
                          "LPT_ACCESS=gpio: this build has no GPIO access (it was built without libgpiod-dev)");
  }
  return failure.Report(kExitBadSetting, "LPT_ACCESS=%.40s is unknown: use ppdev, direct or gpio", value);
}

// LPT_TRACE, once the ports are open and root is given up, so that the file
// is made with the user's own rights. The bench's trace runs on its
// simulated time, real ports' on the monotonic clock.
bool StartTrace(const platform::PortBackend*& backend, bool simulatedTime, char* message, size_t messageSize) {
  const char* value = getenv("LPT_TRACE");
  if (value == nullptr || *value == '\0') return true;
  platform::trace::Settings settings;
  if (!platform::trace::ParseSettings(value, settings, message, messageSize)) return false;
  const platform::trace::TimeBase timeBase =
      simulatedTime ? platform::trace::TimeBase::kHostMicros : platform::trace::TimeBase::kMonotonic;
  if (!platform::trace::Start(settings, backend->table(), timeBase, backend->name, message, messageSize)) {
    return false;
  }
  backend = &platform::trace::Traced(*backend);  // untraced, nothing stands between
  return true;
}

}  // namespace

void RegisterAccess(const platform::PortBackend& backend) {
  if (realPortCount < kMaxRealPorts) realPorts[realPortCount++] = &backend;
}

bool SetUp(char* message, size_t messageSize, int& exitCode) {
  Release();
  const Failure failure{message, messageSize, exitCode};
  const platform::PortBackend* chosen = nullptr;
  if (!ChooseAccess(chosen, failure)) return false;
  const platform::hostports::Simulation* simulation = platform::hostports::RegisteredSimulation();
  const char* settings = simulation != nullptr ? getenv(simulation->variable) : nullptr;
  if (settings != nullptr) chosen = simulation->ports;  // needs no privileges and takes none away
  if (!chosen->open(settings, message, messageSize, exitCode)) return false;
  if (!StartTrace(chosen, settings != nullptr, message, messageSize)) {
    chosen->release();
    exitCode = kExitBadSetting;
    return false;
  }
  active = chosen;
  simulated = settings != nullptr ? simulation : nullptr;
  return true;
}

const platform::PortBackend& Active() { return *active; }

const platform::hostports::Simulation* Simulation() { return simulated; }

platform::PortTable Table() { return active->table(); }

uint8_t Count() { return active->table().count; }

uint16_t Base(uint8_t number) {
  if (number < 1 || number > 3) return 0;
  return active->table().base[number - 1];
}

void Release() {
  platform::trace::Stop();
  const platform::PortBackend* released = active;
  active = &kNoPorts;
  simulated = nullptr;
  released->release();
}

}  // namespace platform::posix::ports
