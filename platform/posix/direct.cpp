#include "platform/posix/direct.h"

#include <cerrno>
#include <cstring>

#include "platform/posix/portcalls.h"

namespace posixports::direct {
namespace {

constexpr uint8_t kEmptyBus = 0xFF;
constexpr uint16_t kRegisters = 3;
constexpr uint16_t kStatusOffset = 1;

discovery::Ports granted;

bool Granted(uint16_t address, uint16_t& offset) {
  for (uint8_t i = 0; i < granted.count; ++i) {
    if (address >= granted.base[i] && address - granted.base[i] < kRegisters) {
      offset = static_cast<uint16_t>(address - granted.base[i]);
      return true;
    }
  }
  return false;
}

}  // namespace

bool Open(const discovery::Ports& ports, const Failure& failure) {
  granted = discovery::Ports{};
#if !defined(__x86_64__) && !defined(__i386__)
  return failure.Report(kExitBadSetting, "LPT_ACCESS=direct needs an x86 PC: use LPT_ACCESS=ppdev");
#endif
  const calls::Table& sys = calls::Use();
  for (uint8_t i = 0; i < ports.count; ++i) {
    if (sys.ioperm(ports.base[i], kRegisters, 1) == 0) continue;
    const int error = errno;
    if (error == EPERM) {
      return failure.Report(kExitNoPermission, "LPT_ACCESS=direct: port %04XH needs root: run it with sudo",
                            ports.base[i]);
    }
    return failure.Report(kExitAccessFailed, "LPT_ACCESS=direct: ioperm for port %04XH failed: %s", ports.base[i],
                          strerror(error));
  }
  granted = ports;
  return true;
}

uint8_t Read(uint16_t address) {
  uint16_t offset = 0;
  if (!Granted(address, offset)) return kEmptyBus;  // an ungranted in would kill the program
  return calls::Use().inb(address);
}

void Write(uint16_t address, uint8_t value) {
  uint16_t offset = 0;
  if (!Granted(address, offset) || offset == kStatusOffset) return;
  calls::Use().outb(address, value);
}

void Release() { granted = discovery::Ports{}; }

}  // namespace posixports::direct
