// Port I/O on Linux: every access goes, untouched, to the backend the set-up
// chose; with none (no port found) reads give an empty bus.
#include "platform/portio.h"

#include "bench/bench.h"
#include "platform/posix/direct.h"
#include "platform/posix/ports.h"
#include "platform/posix/ppdev.h"

namespace platform {
namespace {
constexpr uint8_t kEmptyBus = 0xFF;
}  // namespace

uint8_t PortRead(uint16_t address) {
  switch (posixports::ActiveBackend()) {
    case posixports::Backend::kBench:
      return bench::Read(address);
    case posixports::Backend::kPpdev:
      return posixports::ppdev::Read(address);
    case posixports::Backend::kDirect:
      return posixports::direct::Read(address);
    case posixports::Backend::kNone:
      break;
  }
  return kEmptyBus;
}

void PortWrite(uint16_t address, uint8_t value) {
  switch (posixports::ActiveBackend()) {
    case posixports::Backend::kBench:
      bench::Write(address, value);
      return;
    case posixports::Backend::kPpdev:
      posixports::ppdev::Write(address, value);
      return;
    case posixports::Backend::kDirect:
      posixports::direct::Write(address, value);
      return;
    case posixports::Backend::kNone:
      return;
  }
}

}  // namespace platform
