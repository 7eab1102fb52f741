#include "platform/posix/ports.h"

#include <cstdlib>
#include <cstring>

#include "bench/bench.h"
#include "platform/posix/backends.h"
#include "platform/posix/portfailure.h"

namespace platform::posix::ports {
namespace {

constexpr uint8_t kEmptyBus = 0xFF;

// What stands before the set-up and after the release: no port at all.
bool OpenNothing(const char*, char*, size_t, int&) { return true; }
uint8_t ReadNothing(uint16_t) { return kEmptyBus; }
void WriteNothing(uint16_t, uint8_t) {}
void ReleaseNothing() {}
platform::PortTable NoTable() { return platform::PortTable{}; }

const platform::PortBackend kNoPorts = {
    "none", OpenNothing, ReadNothing, WriteNothing, ReleaseNothing, NoTable, nullptr, nullptr, 0, 0,
};

// The backends LPT_ACCESS names; LPT_BENCH, when set, puts the bench
// (bench::kPortBackend) in their place.
const platform::PortBackend* const kRealPorts[] = {&kPpdev, &kDirect};

const platform::PortBackend* active = &kNoPorts;

bool ChooseAccess(const platform::PortBackend*& chosen, const Failure& failure) {
  const char* value = getenv("LPT_ACCESS");
  if (value == nullptr || *value == '\0') value = kPpdev.name;
  for (const platform::PortBackend* backend : kRealPorts) {
    if (strcmp(value, backend->name) == 0) {
      chosen = backend;
      return true;
    }
  }
  return failure.Report(kExitBadSetting, "LPT_ACCESS=%.40s is unknown: use ppdev or direct", value);
}

}  // namespace

bool SetUp(char* message, size_t messageSize, int& exitCode) {
  Release();
  const Failure failure{message, messageSize, exitCode};
  const platform::PortBackend* chosen = nullptr;
  if (!ChooseAccess(chosen, failure)) return false;
  const char* settings = getenv("LPT_BENCH");
  if (settings != nullptr) chosen = &bench::kPortBackend;  // needs no privileges and takes none away
  if (!chosen->open(settings, message, messageSize, exitCode)) return false;
  active = chosen;
  return true;
}

const platform::PortBackend& Active() { return *active; }

uint8_t Count() { return active->table().count; }

uint16_t Base(uint8_t number) {
  if (number < 1 || number > 3) return 0;
  return active->table().base[number - 1];
}

void Release() {
  const platform::PortBackend* released = active;
  active = &kNoPorts;
  released->release();
}

}  // namespace platform::posix::ports
