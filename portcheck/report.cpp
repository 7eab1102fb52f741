#include "portcheck/report.h"

#include "lptport/lines.h"
#include "screenkit/textout.h"

namespace portcheck {
namespace {

constexpr lpt::TextView kPassed = ": passed";

struct ControlLineName {
  int16_t bitNumber;
  lpt::TextView name;
};
constexpr ControlLineName kControlLineNames[] = {
    {lptport::kStrobeBitNumber, "Strobe"},
    {lptport::kAutofeedBitNumber, "Autofeed"},
    {lptport::kInitBitNumber, "Init"},
    {lptport::kSelectInBitNumber, "Select-In"},
};

void AppendHexByte(lpt::Text& text, uint8_t value) {
  text.Append(screenkit::HexText(value));
  text.Append('h');
}

void AppendDecimal(lpt::Text& text, uint8_t value) {
  if (value >= 10) text.Append(static_cast<uint8_t>('0' + value / 10));
  text.Append(static_cast<uint8_t>('0' + value % 10));
}

void AppendDataLineName(lpt::Text& text, uint8_t bit) {
  text.Append('D');
  text.Append(static_cast<uint8_t>('0' + bit));
}

// A control bit by its line's name ("bit 5" for one without a line).
void AppendControlBitName(lpt::Text& text, uint8_t bit) {
  for (const ControlLineName& line : kControlLineNames) {
    if (line.bitNumber == bit) {
      text.Append(line.name);
      return;
    }
  }
  text.Append("bit ");
  text.Append(static_cast<uint8_t>('0' + bit));
}

// "D2, D5" or "Strobe, Init": the names of the set bits.
void AppendBitNames(lpt::Text& text, uint8_t bits, bool controlLines) {
  bool first = true;
  for (uint8_t bit = 0; bit < 8; ++bit) {
    if ((bits & (1u << bit)) == 0) continue;
    if (!first) text.Append(", ");
    first = false;
    if (controlLines) AppendControlBitName(text, bit);
    else AppendDataLineName(text, bit);
  }
}

void AppendFailure(lpt::Text& text, const LatchCheck& check, bool controlLines) {
  text.Append(": FAILED, wrote ");
  AppendHexByte(text, check.wrote);
  text.Append(", read ");
  AppendHexByte(text, check.read);
  text.Append(" (");
  AppendBitNames(text, DifferingBits(check), controlLines);
  text.Append(')');
}

lpt::TextView PatternName(DataPatterns which) {
  switch (which) {
    case DataPatterns::kWalkingOne:
      return "Data register, walking one";
    case DataPatterns::kWalkingZero:
      return "Data register, walking zero";
    case DataPatterns::kFixed:
      break;
  }
  return "Data register, 00h FFh 55h AAh";
}

lpt::TextView FaultText(WireFault fault) {
  switch (fault) {
    case WireFault::kNone:
      return "passed";
    case WireFault::kStuckHigh:
      return "stuck high";
    case WireFault::kStuckLow:
      return "stuck low";
    case WireFault::kInverted:
      return "inverted";
    case WireFault::kShorted:
      return "shorted to ";
    case WireFault::kCrossed:
      return "follows ";
    case WireFault::kWrong:
      break;
  }
  return "does not follow its data line";
}

}  // namespace

lpt::Text PortLine(int16_t number, uint16_t base) {
  lpt::Text text("Checking LPT");
  AppendDecimal(text, static_cast<uint8_t>(number));
  text.Append(" at ");
  text.Append(screenkit::HexWordText(base));
  text.Append('h');
  return text;
}

lpt::Text DataLine(DataPatterns which, const LatchCheck& check) {
  lpt::Text text(PatternName(which));
  if (check.passed) text.Append(kPassed);
  else AppendFailure(text, check, false);
  return text;
}

lpt::Text ControlLine(const LatchCheck& check, bool driverCopy) {
  lpt::Text text("Control register bits 0..3");
  if (check.passed) text.Append(kPassed);
  else AppendFailure(text, check, true);
  if (driverCopy) text.Append(" (ppdev: read from the driver's copy, not from the port)");
  return text;
}

lpt::Text WireLine(uint8_t wire, const WireVerdict& verdict) {
  const Wire& w = kWires[wire];
  lpt::Text text;
  AppendDataLineName(text, wire);
  text.Append(" -> pin ");
  AppendDecimal(text, w.inputPin);
  text.Append(' ');
  text.Append(w.inputName);
  text.Append(": ");
  text.Append(FaultText(verdict.fault));
  if (verdict.fault == WireFault::kShorted || verdict.fault == WireFault::kCrossed) {
    AppendBitNames(text, verdict.partners, false);
  }
  if (verdict.fault == WireFault::kCrossed) text.Append(" instead (crossed wires)");
  return text;
}

lpt::Text NoPlugLine() {
  return lpt::Text("Loopback plug: no loopback plug found (no input follows D0..D4)");
}

lpt::Text RestoredLine(uint8_t data, uint8_t control) {
  lpt::Text text("Port restored: data ");
  AppendHexByte(text, data);
  text.Append(", control ");
  AppendHexByte(text, control);
  return text;
}

lpt::Text VerdictLine(const Summary& summary) {
  if (AllPassed(summary)) return lpt::Text("Verdict: passed");
  const bool registersPassed = summary.dataPassed && summary.controlPassed;
  if (registersPassed && !summary.plugFound) {
    return lpt::Text("Verdict: no loopback plug: the registers passed, the lines were not tested");
  }
  lpt::Text text("Verdict: FAILED: ");
  bool first = true;
  const auto add = [&](lpt::TextView part) {
    if (!first) text.Append(", ");
    first = false;
    text.Append(part);
  };
  if (!summary.dataPassed) add("data register");
  if (!summary.controlPassed) add("control register");
  if (summary.plugFound) {
    for (uint8_t wire = 0; wire < kWireCount; ++wire) {
      if ((summary.faultyWires & (1u << wire)) == 0) continue;
      lpt::Text name;
      AppendDataLineName(name, wire);
      add(name);
    }
  } else {
    add("no loopback plug");
  }
  return text;
}

}  // namespace portcheck
