// The settings of LPT_BENCH: a comma-separated list of key=value items, where
// the value of ports= is itself a list ("ports=378,278,plug=loopback").
#pragma once

#include <cstddef>
#include <cstdint>

#include "bench/bench.h"
#include "bench/loopback.h"
#include "platform/pcclock.h"

namespace bench::settings {

enum class Plug : uint8_t { kNone, kLoopback, kLoopbackControl, kBoard };

constexpr size_t kMaxPathLength = 255;
constexpr uint32_t kMaxStormPerMinute = 6000;

struct Settings {
  uint8_t portCount = 1;
  uint16_t bases[kMaxPorts] = {0x378, 0, 0};
  Plug plug = Plug::kBoard;
  loopback::Faults loopbackFaults;  // with plug=loopback:FAULT:... or loopback-control:FAULT:...
  bool clockGiven = false;
  platform::pcclock::Reading clock;
  uint32_t stormPerMinute = 0;
  bool seedGiven = false;
  uint64_t seed = 0;
  char controlPath[kMaxPathLength + 1] = {};
};

// False with a message naming the bad item; `out` is then unspecified.
bool Parse(const char* text, Settings& out, char* message, size_t messageSize);

}  // namespace bench::settings
