// The port backends of the hosted platforms (the Linux terminal, the test
// fake): the simulated bench, ppdev, direct I/O and GPIO on Linux. A backend only
// moves bytes to and from the registers of the ports it opened;
// platform/hostports turns addresses into (port, register), answers FFh
// where no register is and keeps writes off the status register, so every
// backend meets only accesses that reach a register. Chosen once at
// start-up; no other code asks which backend runs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/portregisters.h"

namespace platform {

// The BIOS table a backend shows the programs: LPT1..LPT3, 0 for an empty
// entry.
struct PortTable {
  uint8_t count = 0;
  uint16_t base[3] = {};
};

// What a backend cannot do, as bits of PortBackend::limits.
constexpr uint8_t kPortControlReadIsCopy = 0x02;  // control reads give the driver's copy, not the register

// A port that timestamps the changes of its Error line (GPIO's edge
// events) offers them here, so a loop can sleep until one comes.
struct StatusEdges {
  // Readable while a change waits to be read; -1 when there is none to wait
  // for.
  int (*fd)();
  // True when a rise already taken from the kernel waits for a status read,
  // which fd() no longer tells.
  bool (*waiting)();
  // The moment (CLOCK_MONOTONIC, ns) of the rise that the last status read
  // reported as Error high, once; false where it is not known.
  bool (*takeRise)(uint64_t& monotonicNanos);
};

struct PortBackend {
  const char* name;

  // Makes the ports ready: claims them, grants the I/O range, starts the
  // simulation. `settings` is the backend's own setting text (LPT_BENCH's
  // value for the bench; null for the others). False with a one-line message
  // naming the device or setting and the fix, and the exit code (see
  // platform/exitcodes.h); a failed open leaves nothing claimed. No port
  // found is no failure.
  bool (*open)(const char* settings, char* message, size_t messageSize, int& exitCode);

  // One register access of entry `port` (0..2) of table(), made at once.
  // Writes never name the status register.
  uint8_t (*read)(uint8_t port, PortRegister reg);
  void (*write)(uint8_t port, PortRegister reg, uint8_t value);

  // Lets the ports go; the port keeps its last bytes. Safe more than once.
  void (*release)();

  PortTable (*table)();

  // What it cannot do: the kPort* bits above.
  uint8_t limits;

  // A simulated backend answers in nanoseconds; where real time runs, each
  // of its accesses is stretched to this long, a real port's time, so loops
  // that count accesses count as on hardware. 0: the backend takes its own.
  uint16_t accessNanos;

  // Null: the backend cannot tell when a status line changes.
  const StatusEdges* edges;
};

}  // namespace platform
