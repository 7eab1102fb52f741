// Port I/O on Linux: every access goes, untouched, to the backend the set-up
// chose; with none (no port found) reads give an empty bus.
#include "platform/portio.h"

#include <time.h>

#include "bench/bench.h"
#include "platform/posix/direct.h"
#include "platform/posix/ports.h"
#include "platform/posix/ppdev.h"

namespace platform {
namespace {

constexpr uint8_t kEmptyBus = 0xFF;

// A port on the ISA bus, or on a PCI card behind its bridge, takes about a
// microsecond an access; the bench answers in nanoseconds. Its accesses take
// the hardware's time, so what the programs count in reads (the logger's
// waits) comes out as on a real port.
constexpr int64_t kBusAccessNanos = 1000;

int64_t NowNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void TakeBusTime(int64_t start) {
  while (NowNanos() - start < kBusAccessNanos) {
  }
}

}  // namespace

uint8_t PortRead(uint16_t address) {
  switch (posixports::ActiveBackend()) {
    case posixports::Backend::kBench: {
      const int64_t start = NowNanos();
      const uint8_t value = bench::Read(address);
      TakeBusTime(start);
      return value;
    }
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
    case posixports::Backend::kBench: {
      const int64_t start = NowNanos();
      bench::Write(address, value);
      TakeBusTime(start);
      return;
    }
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
