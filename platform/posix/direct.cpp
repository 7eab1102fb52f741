// Ports reached with in/out instructions after ioperm (x86, root), for every
// control bit that ppdev does not pass on.
#include <cerrno>
#include <cstring>

#include "platform/posix/backends.h"
#include "platform/posix/discovery.h"
#include "platform/posix/portcalls.h"
#include "platform/posix/portfailure.h"
#include "platform/posix/privileges.h"

namespace platform::posix::ports {
namespace {

constexpr uid_t kRoot = 0;

discovery::Ports granted;

bool Grant(const discovery::Ports& ports, const Failure& failure) {
#if !defined(__x86_64__) && !defined(__i386__)
  (void)ports;
  return failure.Report(kExitBadSetting, "LPT_ACCESS=direct needs an x86 PC: use LPT_ACCESS=ppdev");
#else
  const calls::Table& sys = calls::Use();
  for (uint8_t i = 0; i < ports.count; ++i) {
    if (sys.ioperm(ports.base[i], platform::kPortRegisterCount, 1) == 0) continue;
    const int error = errno;
    if (error == EPERM && sys.geteuid() != kRoot) {
      return failure.Report(kExitNoPermission, "LPT_ACCESS=direct: port %04XH needs root: run it with sudo",
                            ports.base[i]);
    }
    if (error == EPERM) {
      // A kernel locked down (as under Secure Boot) refuses ioperm to root too.
      return failure.Report(kExitNoPermission,
                            "LPT_ACCESS=direct: the kernel refuses I/O port access to port %04XH even to root "
                            "(kernel lockdown?): use ppdev (unset LPT_ACCESS)",
                            ports.base[i]);
    }
    return failure.Report(kExitAccessFailed,
                          "LPT_ACCESS=direct: ioperm for port %04XH failed: %s: use ppdev (unset LPT_ACCESS)",
                          ports.base[i], strerror(error));
  }
  return true;
#endif
}

void Release() { granted = discovery::Ports{}; }

// The granted I/O ports stay usable as another user. Direct access is
// root's alone, so root goes once they are granted (to nobody if there is
// no user).
bool Open(const char*, char* message, size_t messageSize, int& exitCode) {
  const Failure failure{message, messageSize, exitCode};
  Release();
  const discovery::Ports ports = discovery::Discover();
  if (ports.count == 0) return true;  // the programs say there is no port
  if (!Grant(ports, failure)) return false;
  granted = ports;
  if (!privileges::DropRoot(privileges::WithoutUser::kBecomeNobody, "LPT_ACCESS=direct",
                            "it does not go on as root (use ppdev as a member of group lp)", failure)) {
    Release();
    return false;
  }
  return true;
}

// Only the granted registers are touched: an ungranted in would kill the
// program.
uint16_t AddressOf(uint8_t port, platform::PortRegister reg) {
  return static_cast<uint16_t>(granted.base[port] + static_cast<uint16_t>(reg));
}

uint8_t Read(uint8_t port, platform::PortRegister reg) {
  if (port >= granted.count) return platform::kEmptyBus;
  return calls::Use().inb(AddressOf(port, reg));
}

void Write(uint8_t port, platform::PortRegister reg, uint8_t value) {
  if (port >= granted.count) return;
  calls::Use().outb(AddressOf(port, reg), value);
}

platform::PortTable Table() { return discovery::TableOf(granted); }

}  // namespace

// The instructions reach every bit of every register.
const platform::PortBackend kDirect = {
    "direct", Open, Read, Write, Release, Table, 0, 0, nullptr,
};

}  // namespace platform::posix::ports
