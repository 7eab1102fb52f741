/*
 * Folds the verdict of each pass into a running tally: a failing wire raises its own count, and
 * the pass counts as failed once however many wires failed in it.
 */
#include "portcheck/repeat.h"

namespace portcheck {
namespace {

// The partners count too: shorted to D1 and shorted to D3 are two kinds.
constexpr bool SameFault(const WireVerdict& a, const WireVerdict& b) {
  return a.fault == b.fault && a.partners == b.partners;
}

void CountFailure(WireTally& wire, const WireVerdict& verdict) {
  ++wire.failures;
  for (uint8_t i = 0; i < wire.kindCount; ++i) {
    if (SameFault(wire.kinds[i].verdict, verdict)) {
      ++wire.kinds[i].count;
      return;
    }
  }
  // With three kinds kept, a fourth goes to otherFailures, so the kind counts plus otherFailures
  // still equal failures.
  if (wire.kindCount == kKindsKept) {
    ++wire.otherFailures;
    return;
  }
  wire.kinds[wire.kindCount++] = {verdict, 1};
}

}  // namespace

void AddPass(RepeatTally& tally, const LoopbackVerdict& verdict) {
  ++tally.passes;
  bool failed = false;
  for (uint8_t wire = 0; wire < kWireCount; ++wire) {
    if (verdict.wires[wire].fault == WireFault::kNone) continue;
    CountFailure(tally.wires[wire], verdict.wires[wire]);
    failed = true;
  }
  if (failed) ++tally.failedPasses;
}

uint8_t WiresThatFailed(const RepeatTally& tally) {
  uint8_t wires = 0;
  for (uint8_t wire = 0; wire < kWireCount; ++wire) {
    if (tally.wires[wire].failures != 0) wires = static_cast<uint8_t>(wires | (1u << wire));
  }
  return wires;
}

}  // namespace portcheck
