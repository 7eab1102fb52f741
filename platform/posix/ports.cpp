#include "platform/posix/ports.h"

#include <cstdlib>
#include <cstring>

#include "bench/bench.h"
#include "platform/posix/direct.h"
#include "platform/posix/discovery.h"
#include "platform/posix/portfailure.h"
#include "platform/posix/ppdev.h"
#include "platform/posix/privileges.h"

namespace posixports {
namespace {

Backend backend = Backend::kNone;
discovery::Ports found;

bool ReadAccess(Backend& access, const Failure& failure) {
  const char* value = getenv("LPT_ACCESS");
  if (value == nullptr || *value == '\0' || strcmp(value, "ppdev") == 0) {
    access = Backend::kPpdev;
  } else if (strcmp(value, "direct") == 0) {
    access = Backend::kDirect;
  } else {
    return failure.Report(kExitBadSetting, "LPT_ACCESS=%.40s is unknown: use ppdev or direct", value);
  }
  return true;
}

bool SetUpBench(const char* settings, const Failure& failure) {
  if (!bench::Configure(settings, failure.message, failure.messageSize) ||
      !bench::StartControl(failure.message, failure.messageSize)) {
    failure.exitCode = kExitBadSetting;
    return false;
  }
  backend = Backend::kBench;
  return true;
}

// The open devices and the granted I/O ports stay usable as another user.
// Direct access is root's alone, so root always goes (to nobody if there is
// no user); ppdev needs no root, so a root login without a user of its own
// keeps it rather than lose its log folder.
bool SetUpPorts(Backend access, const Failure& failure) {
  const discovery::Ports ports = discovery::Discover();
  if (ports.count == 0) return true;  // the programs say there is no port
  const bool direct = access == Backend::kDirect;
  if (!(direct ? direct::Open(ports, failure) : ppdev::Open(ports, failure))) return false;
  found = ports;
  backend = access;
  using privileges::WithoutUser;
  if (!privileges::DropRoot(direct ? WithoutUser::kBecomeNobody : WithoutUser::kStayRoot, failure)) {
    Release();
    return false;
  }
  return true;
}

}  // namespace

bool SetUp(char* message, size_t messageSize, int& exitCode) {
  Release();
  const Failure failure{message, messageSize, exitCode};
  Backend access = Backend::kNone;
  if (!ReadAccess(access, failure)) return false;
  // The bench needs no privileges and takes none away.
  if (const char* settings = getenv("LPT_BENCH")) return SetUpBench(settings, failure);
  return SetUpPorts(access, failure);
}

bool BenchActive() { return backend == Backend::kBench; }

Backend ActiveBackend() { return backend; }

uint8_t Count() {
  if (backend == Backend::kBench) return bench::PortCount();
  return found.count;
}

uint16_t Base(uint8_t number) {
  if (backend == Backend::kBench) return bench::PortBase(number);
  if (number < 1 || number > found.count) return 0;
  return found.base[number - 1];
}

void Release() {
  ppdev::Release();
  direct::Release();
  if (backend == Backend::kBench) bench::Reset();
  found = discovery::Ports{};
  backend = Backend::kNone;
}

}  // namespace posixports
