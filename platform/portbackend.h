// The port backends of the hosted platforms (the Linux terminal, the test
// fake): the simulated bench, ppdev and direct I/O on Linux, and the fake's
// own registers in tests. Each is one entry of this form; the platform
// chooses one at start-up and sends every register access, the BIOS table
// and (where the backend simulates a whole PC) the clock through it. No
// other code asks which backend runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/clock.h"

namespace platform {

// Exit codes of a refused open (3, 4, 5, 6 and 101 are the runtime stops').
constexpr int kExitBadSetting = 2;
constexpr int kExitNoPermission = 10;
constexpr int kExitPortBusy = 11;
constexpr int kExitNoDevice = 12;
constexpr int kExitAccessFailed = 13;

// The BIOS table a backend shows the programs: LPT1..LPT3, 0 for an empty
// entry.
struct PortTable {
  uint8_t count = 0;
  uint16_t base[3] = {};
};

// What a backend cannot do, as bits of PortBackend::limits.
constexpr uint8_t kPortNoInterruptEnable = 0x01;   // control bit 4 stays as the driver keeps it
constexpr uint8_t kPortControlReadIsCopy = 0x02;   // control reads give the driver's copy, not the register
constexpr uint8_t kPortClaimWritesControl = 0x04;  // taking the port writes its control register

struct PortBackend {
  const char* name;

  // Makes the ports ready: claims them, grants the I/O range, starts the
  // simulation. `settings` is the backend's own setting text (LPT_BENCH's
  // value for the bench; null for the others). False with a one-line message
  // naming the device or setting and the fix, and the exit code above; a
  // failed open leaves nothing claimed. No port found is no failure.
  bool (*open)(const char* settings, char* message, size_t messageSize, int& exitCode);

  // One register access, made at once; an address that is no register of an
  // open port reads FFh (an empty bus) and ignores writes.
  uint8_t (*read)(uint16_t address);
  void (*write)(uint16_t address, uint8_t value);

  // Lets the ports go; the port keeps its last bytes. Safe more than once.
  void (*release)();

  PortTable (*table)();

  // The simulated PC's own clock; null where the platform's clock stands.
  CalendarDate (*readDate)();
  TimeOfDay (*readTime)();

  // What it cannot do: the kPort* bits above.
  uint8_t limits;

  // A simulated backend answers in nanoseconds; where real time runs, each
  // of its accesses is stretched to this long, a real port's time, so loops
  // that count accesses count as on hardware. 0: the backend takes its own.
  uint16_t accessNanos;
};

}  // namespace platform
