// The logic-analyser trace of the port's lines (LPT_TRACE=FILE[,max=MB]): a
// VCD file with the 17 lines of every listed port as pin levels, as the
// program drives and reads them, stamped with the time of each access; on
// the bench also the simulated hardware behind the port (the board's latch
// and data output, the receiver's Error and count), in a scope of its own.
// Every register access is reported here while a trace runs; otherwise
// nothing stands in the way of an access.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/portbackend.h"

namespace platform::trace {

constexpr uint32_t kDefaultMaxMegabytes = 100;
constexpr uint32_t kMaxMegabytes = 1000000;
constexpr uint64_t kBytesPerMegabyte = 1000000;
constexpr size_t kMaxPathLength = 4096;

struct Settings {
  char path[kMaxPathLength] = "";
  uint64_t maxBytes = kDefaultMaxMegabytes * kBytesPerMegabyte;
};

// Reads LPT_TRACE's value: a file name, then options after commas (only
// max=MB, 1 to 1000000). False with a one-line message naming what is wrong.
bool ParseSettings(const char* text, Settings& settings, char* message, size_t messageSize);

// Where the stamps come from: real ports take the monotonic clock; the bench
// and the test fake their simulated time (platform::HostMicros), which the
// hardware they simulate runs on too.
enum class TimeBase { kMonotonic, kHostMicros };

// Creates the file and writes its header for the ports of `table`; the
// stamps count from now. `access` names the way to the ports ("ppdev",
// "bench") in the header. False with a one-line message when the file
// cannot be written.
bool Start(const Settings& settings, const platform::PortTable& table, TimeBase timeBase, const char* access,
           char* message, size_t messageSize);

// Ends the file (a last stamp, the buffer on disk). Safe more than once and
// from a signal handler.
void Stop();

// True while a trace is written; the test fake's port access and the bench
// look at it before they report anything.
inline bool tracing = false;

// A register access, reported by the port-access layer: a write before it is
// made, a read with the value it gave.
void NoteRead(uint16_t address, uint8_t value);
void NoteWrite(uint16_t address, uint8_t value);

// `backend` as the trace sees it: a copy whose read and write report each
// access as above. The Linux platform reaches its ports through it while
// LPT_TRACE is set, and through `backend` itself otherwise, so that an
// untraced access costs what it did before the trace existed.
const platform::PortBackend& Traced(const platform::PortBackend& backend);

// What a simulated backend shows of the hardware behind the port at `base`.
struct HardwareView {
  uint8_t selectNumber = 15;  // the board's latch: select number 0..15 (15: none) ...
  uint8_t addressNibble = 0;  // ... and A3..A0
  uint8_t dataOutput = 0;
  bool receiverError = false;
  uint8_t receiverCount = 0;  // 0..127
};

// False where nothing is simulated behind the port.
using HardwareObserver = bool (*)(uint16_t base, HardwareView& view);

// Brings the simulated hardware up to `hostMicros`: the trace calls it
// before it notes a write, so that what the hardware did before the write
// is stamped with its own moments, not with the write's.
using HardwareCatchUp = void (*)(uint64_t hostMicros);

// The simulated backend names its observer and its catch-up (null: none);
// ports it answers for when the trace starts get the hardware scope.
void ObserveHardwareWith(HardwareObserver observer, HardwareCatchUp catchUp);

// The simulated hardware may have changed at `hostMicros` (its own time, not
// before the last access): the trace asks the observer again.
void NoteHardware(uint64_t hostMicros);

}  // namespace platform::trace
