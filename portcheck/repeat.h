// The plug's line checks again and again (--repeat), for a loose wire that
// fails only now and then: per wire how often it failed and how.
#pragma once

#include <cstdint>

#include "portcheck/loopback.h"

namespace portcheck {

constexpr uint8_t kKindsKept = 3;  // the distinct faults of one wire a tally names

struct FaultCount {
  WireVerdict verdict;
  uint32_t count = 0;
};

struct WireTally {
  uint32_t failures = 0;
  FaultCount kinds[kKindsKept];
  uint8_t kindCount = 0;
  uint32_t otherFailures = 0;  // failures of kinds beyond those kept
};

struct RepeatTally {
  uint32_t passes = 0;
  uint32_t failedPasses = 0;
  WireTally wires[kWireCount];
};

// Counts one pass of the line checks.
void AddPass(RepeatTally& tally, const LoopbackVerdict& verdict);

// The wires that failed in any pass, bit n for wire n.
uint8_t WiresThatFailed(const RepeatTally& tally);

}  // namespace portcheck
