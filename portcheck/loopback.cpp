#include "portcheck/loopback.h"

#include "lptport/lines.h"
#include "lptport/portselect.h"
#include "platform/portio.h"

namespace portcheck {

const Wire kWires[kWireCount] = {
    {lptport::kErrorBit, 15, "Error", false},
    {lptport::kSelectBit, 13, "Select", false},
    {lptport::kPaperEndBit, 12, "Paper end", false},
    {lptport::kAckBit, 10, "Acknowledge", false},
    {lptport::kBusyBit, 11, "Busy", true},
};

namespace {

constexpr uint8_t kAllWires = (1u << kWireCount) - 1;

constexpr uint8_t Bit(uint8_t wire) { return static_cast<uint8_t>(1u << wire); }

uint8_t StatusAfter(uint8_t data) {
  platform::PortWrite(lptport::DataPort, data);
  // The first read gives the inputs time to settle behind a slow cable.
  platform::PortRead(lptport::StatusPort);
  return platform::PortRead(lptport::StatusPort);
}

// What one wire's input showed across the eleven steps, against what it
// should.
struct Trace {
  uint8_t highSteps;  // bit j: the input read high while Dj was alone high
  uint8_t lowSteps;   // bit j: the input read high while Dj was alone low
  bool withAllHigh;   // the input read high with all five high
};

Trace TraceOf(const LoopbackReadings& readings, uint8_t wire) {
  Trace trace{0, 0, (InputLevels(readings.allHigh) & Bit(wire)) != 0};
  for (uint8_t j = 0; j < kWireCount; ++j) {
    if ((InputLevels(readings.aloneHigh[j]) & Bit(wire)) != 0) trace.highSteps |= Bit(j);
    if ((InputLevels(readings.aloneLow[j]) & Bit(wire)) != 0) trace.lowSteps |= Bit(j);
  }
  return trace;
}

// Whether the input's level in every step is `rule` of the data lines in
// `lines` (AND: high only while all are high; OR: high while any is).
enum class Join : uint8_t { kAnd, kOr };

bool Follows(const Trace& trace, uint8_t lines, Join rule) {
  // With all five high, AND and OR of any lines read high.
  if (!trace.withAllHigh) return false;
  for (uint8_t j = 0; j < kWireCount; ++j) {
    const uint8_t steps[2] = {Bit(j), static_cast<uint8_t>(kAllWires & ~Bit(j))};
    const bool seen[2] = {(trace.highSteps & Bit(j)) != 0, (trace.lowSteps & Bit(j)) != 0};
    for (uint8_t k = 0; k < 2; ++k) {
      const uint8_t driven = static_cast<uint8_t>(steps[k] & lines);
      const bool level = rule == Join::kAnd ? driven == lines : driven != 0;
      if (level != seen[k]) return false;
    }
  }
  return true;
}

uint8_t BitCount(uint8_t bits) {
  uint8_t count = 0;
  for (; bits != 0; bits = static_cast<uint8_t>(bits & (bits - 1))) ++count;
  return count;
}

// Wires that touch: the input reads its own line joined with others, the
// low driver winning (AND) or the high one (OR). The fewest partners that
// explain every step; 0 when none do.
uint8_t ShortPartners(const Trace& trace, uint8_t wire) {
  uint8_t best = 0;
  for (uint8_t partners = 1; partners <= kAllWires; ++partners) {
    if ((partners & Bit(wire)) != 0) continue;
    if (best != 0 && BitCount(partners) >= BitCount(best)) continue;
    const uint8_t lines = static_cast<uint8_t>(partners | Bit(wire));
    if (Follows(trace, lines, Join::kAnd) || Follows(trace, lines, Join::kOr)) best = partners;
  }
  return best;
}

// Crossed wires: the input follows another single line instead of its own.
uint8_t CrossedWith(const Trace& trace, uint8_t wire) {
  for (uint8_t j = 0; j < kWireCount; ++j) {
    if (j != wire && Follows(trace, Bit(j), Join::kAnd)) return Bit(j);
  }
  return 0;
}

WireVerdict JudgeWire(const Trace& trace, uint8_t wire) {
  const uint8_t own = Bit(wire);
  const uint8_t others = static_cast<uint8_t>(kAllWires & ~own);
  // Right: high only in its own high step, low only in its own low step.
  const bool high = trace.withAllHigh;
  if (high && trace.highSteps == own && trace.lowSteps == others) return {WireFault::kNone, 0};
  if (high && trace.highSteps == kAllWires && trace.lowSteps == kAllWires) return {WireFault::kStuckHigh, 0};
  if (!high && trace.highSteps == 0 && trace.lowSteps == 0) return {WireFault::kStuckLow, 0};
  if (!high && trace.highSteps == others && trace.lowSteps == own) return {WireFault::kInverted, 0};
  if (const uint8_t partners = ShortPartners(trace, wire)) return {WireFault::kShorted, partners};
  if (const uint8_t line = CrossedWith(trace, wire)) return {WireFault::kCrossed, line};
  return {WireFault::kWrong, 0};
}

// A plug is there when at least one input follows the data lines by a rule:
// its own line, inverted, joined with others or crossed. Inputs that only
// sit at one level, or move on their own (a printer's handshake), show
// none.
bool AnyWireFollows(const LoopbackVerdict& verdict) {
  for (const WireVerdict& wire : verdict.wires) {
    switch (wire.fault) {
      case WireFault::kNone:
      case WireFault::kInverted:
      case WireFault::kShorted:
      case WireFault::kCrossed:
        return true;
      case WireFault::kStuckHigh:
      case WireFault::kStuckLow:
      case WireFault::kWrong:
        break;
    }
  }
  return false;
}

// After the control lines changed, a port's inputs may still be moving (a
// printer or an emulated port finishing its handshake): a few reads, until
// two agree.
void SettleInputs() {
  constexpr uint8_t kMaxSettleReads = 8;
  uint8_t last = platform::PortRead(lptport::StatusPort);
  for (uint8_t i = 1; i < kMaxSettleReads; ++i) {
    const uint8_t now = platform::PortRead(lptport::StatusPort);
    if (now == last) return;
    last = now;
  }
}

}  // namespace

uint8_t InputLevels(uint8_t status) {
  uint8_t levels = 0;
  for (uint8_t wire = 0; wire < kWireCount; ++wire) {
    const bool set = (status & kWires[wire].statusBit) != 0;
    if (set != kWires[wire].inverted) levels |= Bit(wire);  // Busy is inverted by the port
  }
  return levels;
}

LoopbackReadings ReadLoopback() {
  SettleInputs();
  LoopbackReadings readings;
  for (uint8_t wire = 0; wire < kWireCount; ++wire) {
    readings.aloneHigh[wire] = StatusAfter(Bit(wire));
    readings.aloneLow[wire] = StatusAfter(static_cast<uint8_t>(kAllWires & ~Bit(wire)));
  }
  readings.allHigh = StatusAfter(kAllWires);
  return readings;
}

LoopbackVerdict JudgeLoopback(const LoopbackReadings& readings) {
  LoopbackVerdict verdict;
  for (uint8_t wire = 0; wire < kWireCount; ++wire) verdict.wires[wire] = JudgeWire(TraceOf(readings, wire), wire);
  verdict.plugFound = AnyWireFollows(verdict);
  return verdict;
}

}  // namespace portcheck
