/*
 * Builds each report line in a local text by appending pieces in reading order and returns it,
 * keeping nothing between calls. The helpers turn register bytes, counts, bit masks and enum
 * values into words. Wire masks use bit n for wire n, and the same n indexes the output and input
 * tables. The line for a single check and the line for a repeated one share their wire and fault
 * helpers, so a fault reads alike in both. The verdict text takes its outcome from OutcomeOf,
 * which the caller also uses for the exit code, so both rest on one decision.
 */
#include "portcheck/report.h"

#include "lptport/lines.h"
#include "screenkit/textout.h"

namespace portcheck {
namespace {

constexpr lpt::TextView kPassed = ": passed";

// Built at run time: at -Os a Text initialised from a literal is kept as a
// whole 256-byte image in the program.
lpt::Text TextOf(lpt::TextView literal) {
  lpt::Text text;
  text.Append(literal);
  return text;
}
// Five wires give 1Fh, the mask that InputsHeldLow returns when every input is low; NoPlugText
// compares against it.
constexpr uint8_t kAllWires = (1u << kWireCount) - 1;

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

// Holds for 0 to 99, enough for pin numbers: 15 gives "15", and 7 gives "7" without a leading
// zero.
void AppendDecimal(lpt::Text& text, uint8_t value) {
  if (value >= 10) text.Append(static_cast<uint8_t>('0' + value / 10));
  text.Append(static_cast<uint8_t>('0' + value % 10));
}

void AppendCount(lpt::Text& text, uint32_t value) {
  // Ten places fit the largest 32-bit value, 4294967295.
  char digits[10];
  uint8_t count = 0;
  // The digits come out lowest first, so 120 is stored as 0, 2, 1 and then appended from the end.
  // The test sits at the bottom so that a value of 0 still gives one digit.
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) text.Append(static_cast<uint8_t>(digits[--count]));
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

// The caller owns the flag and starts it as true for each list. It drops to false with the first
// part, so a comma stands between parts and never before the first one.
void AppendSeparated(lpt::Text& text, bool& first, lpt::TextView part) {
  if (!first) text.Append(", ");
  first = false;
  text.Append(part);
}

// "D2, D5" or "Strobe, Init": the names of the set bits.
void AppendBitNames(lpt::Text& text, uint8_t bits, bool controlLines) {
  bool first = true;
  for (uint8_t bit = 0; bit < 8; ++bit) {
    if ((bits & (1u << bit)) == 0) continue;
    // A fresh text for each bit, since the name helpers append and the previous name would
    // otherwise stay in front.
    lpt::Text name;
    if (controlLines) AppendControlBitName(name, bit);
    else AppendDataLineName(name, bit);
    AppendSeparated(text, first, name);
  }
}

// The outputs of the wires in `wires`, by the wiring's names.
void AppendOutputNames(lpt::Text& text, PlugKind kind, uint8_t wires) {
  bool first = true;
  for (uint8_t wire = 0; wire < kWireCount; ++wire) {
    if ((wires & (1u << wire)) != 0) AppendSeparated(text, first, OutputsOf(kind)[wire].name);
  }
}

void AppendInputNames(lpt::Text& text, uint8_t inputs) {
  bool first = true;
  for (uint8_t wire = 0; wire < kWireCount; ++wire) {
    if ((inputs & (1u << wire)) != 0) AppendSeparated(text, first, kInputs[wire].name);
  }
}

void AppendInput(lpt::Text& text, uint8_t input) {
  text.Append("pin ");
  AppendDecimal(text, kInputs[input].pin);
  text.Append(' ');
  text.Append(kInputs[input].name);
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

// The switch has no default, which lets a compiler warn when a pattern is added without a name.
// The fixed patterns break out to the last return, so every path gives a text.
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

// The shorted and crossed texts end in a space because AppendFault puts the partner outputs
// straight after them. The other texts stand complete.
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
  return "does not follow its output";
}

// What one input did over one wiring's readings, when it followed an
// output there.
bool AppendFollowed(lpt::Text& text, PlugKind kind, const LoopbackReadings& readings, uint8_t input) {
  Following following;
  // The text is still untouched when this returns false, so a caller can try one wiring and then
  // the other.
  if (!FollowedOutput(readings, input, following)) return false;
  text.Append("follows ");
  text.Append(OutputsOf(kind)[following.wire].name);
  if (following.inverted) text.Append(" inverted");
  return true;
}

}  // namespace

lpt::Text PortText(int16_t number, uint16_t base) {
  lpt::Text text = TextOf("Checking LPT");
  AppendDecimal(text, static_cast<uint8_t>(number));
  text.Append(" at ");
  text.Append(screenkit::HexWordText(base));
  text.Append('h');
  return text;
}

lpt::Text DataCheckText(DataPatterns which, const LatchCheck& check) {
  lpt::Text text(PatternName(which));
  if (check.passed) text.Append(kPassed);
  else AppendFailure(text, check, false);
  return text;
}

lpt::Text ControlCheckText(const LatchCheck& check) {
  lpt::Text text = TextOf("Control register bits 0..3");
  if (check.passed) text.Append(kPassed);
  else AppendFailure(text, check, true);
  return text;
}

// The wording depends on which plug was found, so the caller reports this after the plug has been
// chosen, not at the point where the latch check would have run.
lpt::Text ControlNotReadText(bool plugTestsLines) {
  if (plugTestsLines) {
    return TextOf("Control register bits 0..3: not read back (ppdev); the plug tests the lines");
  }
  return TextOf("Control register bits 0..3: not tested (ppdev reads the driver's copy; LPT_ACCESS=direct tests it)");
}

lpt::Text PlugText(PlugKind kind) {
  if (kind == PlugKind::kControl) {
    return TextOf("Loopback plug: control wiring (pins 2, 1, 14, 16, 17 to 15, 13, 12, 10, 11)");
  }
  return TextOf("Loopback plug: data wiring (D0..D4 to pins 15, 13, 12, 10, 11)");
}

namespace {

// Ends with the colon and space, ready for a fault or a tally. The input needs no wiring, as wire
// n reaches the same input pin in both.
void AppendWire(lpt::Text& text, PlugKind kind, uint8_t wire) {
  text.Append(OutputsOf(kind)[wire].name);
  text.Append(" -> ");
  AppendInput(text, wire);
  text.Append(": ");
}

// The note explains a crossed wire on its single report line. A tally leaves it out because a
// count follows directly, as in "follows D3 instead 2".
void AppendFault(lpt::Text& text, PlugKind kind, const WireVerdict& verdict, bool withNote) {
  text.Append(FaultText(verdict.fault));
  // The partners are a mask of outputs: with the data wiring, bits 2 and 3 set on a short give
  // "shorted to D2, D3".
  if (verdict.fault == WireFault::kShorted || verdict.fault == WireFault::kCrossed) {
    AppendOutputNames(text, kind, verdict.partners);
  }
  // Both arms are made TextViews so that they have one type; bare literals of different lengths
  // would decay to plain pointers.
  if (verdict.fault == WireFault::kCrossed) text.Append(withNote ? lpt::TextView(" instead (crossed wires)") : lpt::TextView(" instead"));
}

}  // namespace

lpt::Text WireText(PlugKind kind, uint8_t wire, const WireVerdict& verdict) {
  lpt::Text text;
  AppendWire(text, kind, wire);
  AppendFault(text, kind, verdict, true);
  return text;
}

// The caller counts the pass already reported before its loop begins, so the first progress text
// says pass 2.
lpt::Text ProgressText(const RepeatTally& tally, uint32_t total) {
  lpt::Text text = TextOf("Pass ");
  AppendCount(text, tally.passes);
  // A total of 0 means no end was asked for: there is no number to count towards, and the text
  // names the key that ends the run instead.
  if (total != 0) {
    text.Append(" of ");
    AppendCount(text, total);
  }
  text.Append(", ");
  AppendCount(text, tally.failedPasses);
  text.Append(" failed");
  if (total == 0) text.Append(" (Ctrl-C ends)");
  return text;
}

lpt::Text PassesText(const RepeatTally& tally, bool stopped) {
  lpt::Text text = TextOf("Repeated: ");
  AppendCount(text, tally.passes);
  text.Append(tally.passes == 1 ? lpt::TextView(" pass, ") : lpt::TextView(" passes, "));
  AppendCount(text, tally.failedPasses);
  text.Append(" failed");
  if (stopped) text.Append(", stopped on request");
  return text;
}

lpt::Text TallyText(PlugKind kind, uint8_t wire, const RepeatTally& tally) {
  const WireTally& w = tally.wires[wire];
  lpt::Text text;
  AppendWire(text, kind, wire);
  if (w.failures == 0) {
    text.Append("never failed");
    return text;
  }
  text.Append("failed ");
  AppendCount(text, w.failures);
  text.Append(" of ");
  AppendCount(text, tally.passes);
  text.Append(": ");
  // Kinds appear in the order they were first seen, not by how often. Six failures might read
  // "failed 6 of 100: stuck high 3, stuck low 1, inverted 1, other 1".
  for (uint8_t i = 0; i < w.kindCount; ++i) {
    if (i != 0) text.Append(", ");
    AppendFault(text, kind, w.kinds[i].verdict, false);
    text.Append(' ');
    AppendCount(text, w.kinds[i].count);
  }
  // This count rises only after all kept kinds are taken, so the list before it is not empty and
  // the leading comma is right.
  if (w.otherFailures != 0) {
    text.Append(", other ");
    AppendCount(text, w.otherFailures);
  }
  return text;
}

lpt::Text NoRepeatText() { return TextOf("Repeated: not run (no loopback plug of a known wiring)"); }

lpt::Text NoPlugText(const LoopbackReadings& readings) {
  lpt::Text text = TextOf("Loopback plug: none (no input follows D0..D4); inputs read ");
  // The whole status byte as read with all five outputs high, not the levels per wire: Busy still
  // carries the port's inversion here.
  AppendHexByte(text, readings.allHigh);
  text.Append(": ");
  // The two masks cannot overlap, since an input low in every step has not shown both levels.
  // Inputs in neither mask stayed high and are left unnamed unless that holds for all of them.
  // Held 02h and moving 04h give "Select held low, Paper end changing on their own".
  const uint8_t heldLow = InputsHeldLow(readings);
  const uint8_t moving = InputsMoving(readings);
  if (heldLow == 0 && moving == 0) {
    text.Append("all floating");
    return text;
  }
  if (heldLow == kAllWires) {
    text.Append("all held low");
  } else if (heldLow != 0) {
    AppendInputNames(text, heldLow);
    text.Append(" held low");
  }
  if (moving != 0) {
    if (heldLow != 0) text.Append(", ");
    AppendInputNames(text, moving);
    text.Append(" changing on their own");
  }
  return text;
}

lpt::Text UnknownPlugText() {
  return TextOf("Loopback plug: neither common wiring; what each input follows:");
}

lpt::Text FollowText(uint8_t input, const LoopbackReadings& data, const LoopbackReadings& control) {
  lpt::Text text = TextOf("  ");
  AppendInput(text, input);
  text.Append(": ");
  lpt::Text followed;
  const bool byData = AppendFollowed(followed, PlugKind::kData, data, input);
  // D0 drives wire 0 in both wirings: named once.
  lpt::Text byControl;
  // The call comes first, so byControl may be filled even where the D0 rule then makes the result
  // false. The flag, not the text, decides what is printed below.
  const bool byControlLine = AppendFollowed(byControl, PlugKind::kControl, control, input) && !(byData && input == 0);
  if (byData) text.Append(followed);
  if (byData && byControlLine) text.Append(", ");
  if (byControlLine) text.Append(byControl);
  if (byData || byControlLine) return text;
  // To count as held, the input must be low throughout both sets of readings, while movement in
  // either set is enough to count as moving. No input can be in both masks.
  const uint8_t held = InputsHeldLow(data) & InputsHeldLow(control) & (1u << input);
  const uint8_t moving = (InputsMoving(data) | InputsMoving(control)) & (1u << input);
  if (moving != 0) text.Append("follows no output");
  else if (held != 0) text.Append("stays low");
  else text.Append("stays high");
  return text;
}

lpt::Text RestoredText(const RestoredPort& port) {
  lpt::Text text = TextOf("Port restored: data ");
  AppendHexByte(text, port.readData);
  text.Append(", control ");
  AppendHexByte(text, port.readControl);
  // The written values appear only when a register differs: writing 00h and 0Ch but reading FFh
  // and 0Ch adds "(wrote data 00h, control 0Ch)". The caller masks both control values alike, so
  // bits 5 to 7 cannot cause a mismatch.
  if (port.readData != port.wroteData || port.readControl != port.wroteControl) {
    text.Append(" (wrote data ");
    AppendHexByte(text, port.wroteData);
    text.Append(", control ");
    AppendHexByte(text, port.wroteControl);
    text.Append(')');
  }
  // In this case a matching control value shows what the driver remembers, not what the register
  // holds.
  if (port.controlIsCopy) text.Append(" (control as the driver's copy)");
  return text;
}

// A failure outranks a missing plug, so a bad data register without a plug is kFailed, not
// kNoPlug. The control result counts only if that check ran, and faulty wires only with a plug.
// Repeated passes add to the faulty wires, so one bad pass in 100 fails the whole run.
Outcome OutcomeOf(const Summary& summary) {
  const bool failed = !summary.dataPassed || (summary.controlTested && !summary.controlPassed) ||
                      (summary.plugFound && (!summary.plugKnown || summary.faultyWires != 0));
  if (failed) return Outcome::kFailed;
  return summary.plugFound ? Outcome::kPassed : Outcome::kNoPlug;
}

lpt::Text VerdictText(const Summary& summary) {
  // Only the control plug tests the control lines where the latches cannot be read.
  const bool controlUntested =
      summary.plugFound && !summary.controlTested && !(summary.plugKnown && summary.kind == PlugKind::kControl);
  lpt::Text text;
  switch (OutcomeOf(summary)) {
    case Outcome::kPassed:
      text.Append("Verdict: passed");
      break;
    case Outcome::kNoPlug:
      if (summary.heldLow != 0) text.Append("Verdict: no loopback plug, inputs held low: ");
      else text.Append("Verdict: no loopback plug: ");
      text.Append("only the data register was tested");
      break;
    case Outcome::kFailed: {
      text.Append("Verdict: FAILED: ");
      // Shared by the parts below, so that whichever comes first goes without a comma.
      bool first = true;
      if (!summary.dataPassed) AppendSeparated(text, first, "data register");
      if (summary.controlTested && !summary.controlPassed) AppendSeparated(text, first, "control register");
      if (summary.plugFound && !summary.plugKnown) AppendSeparated(text, first, "the plug follows neither wiring");
      if (summary.plugFound && summary.plugKnown && summary.faultyWires != 0) {
        // AppendOutputNames starts a list of its own and knows nothing of the parts before it, so
        // the joining comma is added here, as in "data register, D2".
        if (!first) text.Append(", ");
        AppendOutputNames(text, summary.kind, summary.faultyWires);
      }
      if (!summary.plugFound) text.Append("; no loopback plug: the lines were not tested");
      break;
    }
  }
  // A single pass adds nothing. Otherwise the suffix reads "(100 passes)" when none failed and "(3
  // of 100 passes failed)" when some did.
  if (summary.passes > 1) {
    text.Append(" (");
    if (summary.failedPasses != 0) {
      AppendCount(text, summary.failedPasses);
      text.Append(" of ");
    }
    AppendCount(text, summary.passes);
    text.Append(summary.failedPasses != 0 ? lpt::TextView(" passes failed)") : lpt::TextView(" passes)"));
  }
  // Comes last and whatever the outcome, so a passed verdict with the data plug still says that
  // the control side was left out.
  if (controlUntested) text.Append("; the control register was not tested (ppdev)");
  return text;
}

}  // namespace portcheck
