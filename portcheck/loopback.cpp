#include "portcheck/loopback.h"

#include "lptport/lines.h"
#include "lptport/portselect.h"
#include "platform/portio.h"
#include "portcheck/latchcheck.h"

namespace portcheck {

const Input kInputs[kWireCount] = {
    {lptport::kErrorBit, 15, "Error", false},
    {lptport::kSelectBit, 13, "Select", false},
    {lptport::kPaperEndBit, 12, "Paper end", false},
    {lptport::kAckBit, 10, "Acknowledge", false},
    {lptport::kBusyBit, 11, "Busy", true},
};

namespace {

constexpr uint8_t kAllWires = (1u << kWireCount) - 1;

constexpr Output kDataOutputs[kWireCount] = {
    {0x01, 0, false, 2, "D0"}, {0x02, 0, false, 3, "D1"}, {0x04, 0, false, 4, "D2"},
    {0x08, 0, false, 5, "D3"}, {0x10, 0, false, 6, "D4"},
};

// Pins 1, 14 and 17 are inverted by the port, pin 16 is not.
constexpr Output kControlOutputs[kWireCount] = {
    {0x01, 0, false, 2, "D0"},
    {0, lptport::kStrobeBit, true, 1, "Strobe"},
    {0, lptport::kAutofeedBit, true, 14, "Autofeed"},
    {0, lptport::kInitBit, false, 16, "Init"},
    {0, lptport::kSelectInBit, true, 17, "Select-In"},
};

constexpr uint8_t Bit(uint8_t wire) { return static_cast<uint8_t>(1u << wire); }

struct PortBytes {
  uint8_t data;
  uint8_t control;
};

// The register bytes that put the wiring's outputs at `levels` (bit n:
// wire n's output high); lines outside the wiring keep `control`.
PortBytes BytesFor(const Output* outputs, uint8_t levels, uint8_t control) {
  PortBytes bytes{0, control};
  for (uint8_t wire = 0; wire < kWireCount; ++wire) {
    const Output& out = outputs[wire];
    const bool high = (levels & Bit(wire)) != 0;
    if (out.dataBit != 0) {
      if (high) bytes.data = static_cast<uint8_t>(bytes.data | out.dataBit);
      continue;
    }
    const bool set = high != out.inverted;
    bytes.control = static_cast<uint8_t>(set ? bytes.control | out.controlBit : bytes.control & ~out.controlBit);
  }
  return bytes;
}

uint8_t StatusAfter(PlugKind kind, uint8_t levels, uint8_t control) {
  const PortBytes bytes = BytesFor(OutputsOf(kind), levels, control);
  // The data plug's steps leave the control register alone: a port whose
  // inputs answer no data line (nothing, or a board, on it) sees no edge.
  if (kind == PlugKind::kControl) platform::PortWrite(lptport::ControlPort, bytes.control);
  platform::PortWrite(lptport::DataPort, bytes.data);
  // The first read gives the inputs time to settle behind a slow cable.
  platform::PortRead(lptport::StatusPort);
  return platform::PortRead(lptport::StatusPort);
}

// What one wire's input showed across the twelve steps, against what it
// should.
struct Trace {
  uint8_t highSteps;  // bit j: the input read high while output j was alone high
  uint8_t lowSteps;   // bit j: the input read high while output j was alone low
  bool withAllHigh;   // the input read high with all five high
  bool withAllLow;    // the input read high with all five low
};

bool InputHigh(uint8_t status, uint8_t wire) { return (InputLevels(status) & Bit(wire)) != 0; }

Trace TraceOf(const LoopbackReadings& readings, uint8_t wire) {
  Trace trace{0, 0, InputHigh(readings.allHigh, wire), InputHigh(readings.allLow, wire)};
  for (uint8_t j = 0; j < kWireCount; ++j) {
    if (InputHigh(readings.aloneHigh[j], wire)) trace.highSteps |= Bit(j);
    if (InputHigh(readings.aloneLow[j], wire)) trace.lowSteps |= Bit(j);
  }
  return trace;
}

// Whether the input's level in every step is `rule` of the outputs in
// `lines` (AND: high only while all are high; OR: high while any is),
// inverted where `inverted` says.
enum class Join : uint8_t { kAnd, kOr };

bool Follows(const Trace& trace, uint8_t lines, Join rule, bool inverted = false) {
  // With all five high, AND and OR of any lines read high; with all low, low.
  if (trace.withAllHigh == inverted || trace.withAllLow != inverted) return false;
  for (uint8_t j = 0; j < kWireCount; ++j) {
    const uint8_t steps[2] = {Bit(j), static_cast<uint8_t>(kAllWires & ~Bit(j))};
    const bool seen[2] = {(trace.highSteps & Bit(j)) != 0, (trace.lowSteps & Bit(j)) != 0};
    for (uint8_t k = 0; k < 2; ++k) {
      const uint8_t driven = static_cast<uint8_t>(steps[k] & lines);
      const bool level = rule == Join::kAnd ? driven == lines : driven != 0;
      if ((level != inverted) != seen[k]) return false;
    }
  }
  return true;
}

// Whether wire n's input follows its control output alone, up and down
// twice (a handshake moving on its own fails one step), while no other
// input moves. Writes `control` back at the end.
bool ControlWireAnswers(uint8_t wire, uint8_t control) {
  constexpr uint8_t kSteps = 4;
  const Output& output = kControlOutputs[wire];
  bool follows = true;
  uint8_t others = 0;
  for (uint8_t step = 0; step < kSteps; ++step) {
    const bool high = (step & 1) == 0;
    const bool set = high != output.inverted;
    platform::PortWrite(lptport::ControlPort,
                        static_cast<uint8_t>(set ? control | output.controlBit : control & ~output.controlBit));
    platform::PortRead(lptport::StatusPort);
    const uint8_t levels = InputLevels(platform::PortRead(lptport::StatusPort));
    follows = follows && ((levels & Bit(wire)) != 0) == high;
    const uint8_t rest = static_cast<uint8_t>(levels & ~Bit(wire));
    if (step == 0) others = rest;
    follows = follows && rest == others;
  }
  platform::PortWrite(lptport::ControlPort, control);
  return follows;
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

// Crossed wires: the input follows another single output instead of its own.
uint8_t CrossedWith(const Trace& trace, uint8_t wire) {
  for (uint8_t j = 0; j < kWireCount; ++j) {
    if (j != wire && Follows(trace, Bit(j), Join::kAnd)) return Bit(j);
  }
  return 0;
}

WireVerdict JudgeWire(const Trace& trace, uint8_t wire) {
  const uint8_t own = Bit(wire);
  if (Follows(trace, own, Join::kAnd)) return {WireFault::kNone, 0};
  if (trace.withAllHigh && trace.withAllLow && trace.highSteps == kAllWires && trace.lowSteps == kAllWires) {
    return {WireFault::kStuckHigh, 0};
  }
  if (!trace.withAllHigh && !trace.withAllLow && trace.highSteps == 0 && trace.lowSteps == 0) {
    return {WireFault::kStuckLow, 0};
  }
  if (Follows(trace, own, Join::kAnd, true)) return {WireFault::kInverted, 0};
  if (const uint8_t partners = ShortPartners(trace, wire)) return {WireFault::kShorted, partners};
  if (const uint8_t line = CrossedWith(trace, wire)) return {WireFault::kCrossed, line};
  return {WireFault::kWrong, 0};
}

// After the outputs changed, a port's inputs may still be moving (a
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

// The number of wires 1..4 (those the wirings do not share) whose input
// follows the wiring's outputs. An input that follows D0 alone says
// nothing of the wiring: on either plug D0's wire may touch another.
uint8_t OwnWiresFollowing(const LoopbackVerdict& verdict) {
  uint8_t count = 0;
  for (uint8_t wire = 1; wire < kWireCount; ++wire) {
    const WireVerdict& w = verdict.wires[wire];
    const bool onlyD0 = w.fault == WireFault::kCrossed && w.partners == Bit(0);
    count += WireFollows(w) && !onlyD0 ? 1 : 0;
  }
  return count;
}

}  // namespace

const Output* OutputsOf(PlugKind kind) { return kind == PlugKind::kControl ? kControlOutputs : kDataOutputs; }

uint8_t InputLevels(uint8_t status) {
  uint8_t levels = 0;
  for (uint8_t wire = 0; wire < kWireCount; ++wire) {
    const bool set = (status & kInputs[wire].statusBit) != 0;
    if (set != kInputs[wire].inverted) levels |= Bit(wire);  // Busy is inverted by the port
  }
  return levels;
}

LoopbackReadings ReadLoopback(PlugKind kind, uint8_t control) {
  control = static_cast<uint8_t>(control & ~(kind == PlugKind::kControl ? kControlLineBits : 0));
  SettleInputs();
  LoopbackReadings readings;
  for (uint8_t wire = 0; wire < kWireCount; ++wire) {
    readings.aloneHigh[wire] = StatusAfter(kind, Bit(wire), control);
    readings.aloneLow[wire] = StatusAfter(kind, static_cast<uint8_t>(kAllWires & ~Bit(wire)), control);
  }
  readings.allHigh = StatusAfter(kind, kAllWires, control);
  readings.allLow = StatusAfter(kind, 0, control);
  return readings;
}

bool WireFollows(const WireVerdict& wire) {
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
  return false;
}

// A plug is there when at least one input follows the outputs by a rule.
// Inputs that only sit at one level, or move on their own (a printer's
// handshake), show none.
LoopbackVerdict JudgeLoopback(const LoopbackReadings& readings) {
  LoopbackVerdict verdict;
  for (uint8_t wire = 0; wire < kWireCount; ++wire) {
    verdict.wires[wire] = JudgeWire(TraceOf(readings, wire), wire);
    verdict.plugFound = verdict.plugFound || WireFollows(verdict.wires[wire]);
  }
  return verdict;
}

bool ControlPlugAnswers(uint8_t control, uint8_t data) {
  constexpr uint8_t kAutofeedWire = 2;
  constexpr uint8_t kSelectInWire = 4;
  if (!ControlWireAnswers(kSelectInWire, control)) return false;
  // The board's data output follows the data lines while Autofeed is low:
  // it sees the byte the port held when the check began.
  platform::PortWrite(lptport::DataPort, data);
  return ControlWireAnswers(kAutofeedWire, control);
}

uint8_t InputsHeldLow(const LoopbackReadings& readings) {
  uint8_t high = static_cast<uint8_t>(InputLevels(readings.allHigh) | InputLevels(readings.allLow));
  for (uint8_t j = 0; j < kWireCount; ++j) {
    high = static_cast<uint8_t>(high | InputLevels(readings.aloneHigh[j]) | InputLevels(readings.aloneLow[j]));
  }
  return static_cast<uint8_t>(kAllWires & ~high);
}

uint8_t InputsMoving(const LoopbackReadings& readings) {
  const uint8_t first = InputLevels(readings.allHigh);
  uint8_t moving = static_cast<uint8_t>(first ^ InputLevels(readings.allLow));
  for (uint8_t j = 0; j < kWireCount; ++j) {
    moving = static_cast<uint8_t>(moving | (first ^ InputLevels(readings.aloneHigh[j])) |
                                  (first ^ InputLevels(readings.aloneLow[j])));
  }
  return moving;
}

PlugChoice ChoosePlug(const LoopbackVerdict& data, const LoopbackVerdict& control) {
  const uint8_t dataWires = OwnWiresFollowing(data);
  const uint8_t controlWires = OwnWiresFollowing(control);
  if ((dataWires == 0) == (controlWires == 0)) return {false, PlugKind::kData};
  return {true, dataWires != 0 ? PlugKind::kData : PlugKind::kControl};
}

bool FollowedOutput(const LoopbackReadings& readings, uint8_t input, Following& found) {
  const Trace trace = TraceOf(readings, input);
  for (uint8_t j = 0; j < kWireCount; ++j) {
    for (uint8_t way = 0; way < 2; ++way) {
      const bool inverted = way != 0;
      if (Follows(trace, Bit(j), Join::kAnd, inverted)) {
        found = {j, inverted};
        return true;
      }
    }
  }
  return false;
}

}  // namespace portcheck
