// Port I/O on Linux: every access goes, untouched, through the port layer to
// the backend the set-up chose.
#include "platform/portio.h"

#include <time.h>

#include "platform/hostports.h"
#include "platform/posix/ports.h"

namespace platform {
namespace {

// The monotonic clock keeps a change of the wall clock from stretching or cutting the wait. The
// cast comes before the multiplication, so the product is formed in 64 bits.
int64_t NowNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Spins until `nanos` have passed since `start`; an access that took longer by itself gets no
// added wait.
void TakeAccessTime(int64_t start, uint16_t nanos) {
  while (NowNanos() - start < nanos) {
  }
}

}  // namespace

uint8_t PortRead(uint16_t address) {
  const PortBackend& backend = platform::posix::ports::Active();
  if (backend.accessNanos == 0) return platform::hostports::Read(backend, address);
  // Taken before the access, so that its own time counts: with accessNanos 1000, a read of 400 ns
  // is followed by about 600 ns of waiting.
  const int64_t start = NowNanos();
  const uint8_t value = platform::hostports::Read(backend, address);
  TakeAccessTime(start, backend.accessNanos);
  return value;
}

void PortWrite(uint16_t address, uint8_t value) {
  const PortBackend& backend = platform::posix::ports::Active();
  if (backend.accessNanos == 0) {
    platform::hostports::Write(backend, address, value);
    return;
  }
  const int64_t start = NowNanos();
  platform::hostports::Write(backend, address, value);
  TakeAccessTime(start, backend.accessNanos);
}

}  // namespace platform
