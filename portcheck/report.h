// The texts of the report lines portcheck writes: one per step, then the
// verdict. Pure: each takes a result and gives its text.
#pragma once

#include <cstdint>

#include "platform/text.h"
#include "portcheck/latchcheck.h"
#include "portcheck/loopback.h"
#include "portcheck/repeat.h"

namespace portcheck {

// "Checking LPT1 at 0378h"
lpt::Text PortText(int16_t number, uint16_t base);

// "Data register, walking one: passed", or with the first byte that did not
// come back: "...: FAILED, wrote 04h, read 00h (D2)".
lpt::Text DataCheckText(DataPatterns which, const LatchCheck& check);

// "Control register bits 0..3: passed", the bits named by their lines.
lpt::Text ControlCheckText(const LatchCheck& check);

// Where control reads give the driver's copy: the latches cannot be read
// back; with the control plug its wires test the lines instead.
lpt::Text ControlNotReadText(bool plugTestsLines);

// "Loopback plug: data wiring (D0..D4 to pins 15, 13, 12, 10, 11)"
lpt::Text PlugText(PlugKind kind);

// "D2 -> pin 12 Paper end: stuck high", "Strobe -> pin 13 Select: passed"
lpt::Text WireText(PlugKind kind, uint8_t wire, const WireVerdict& verdict);

// No input follows the data lines: the levels seen, and which inputs are
// held low, as no port with nothing on it shows.
lpt::Text NoPlugText(const LoopbackReadings& readings);

// A plug of neither wiring: what each input follows, over both sets of
// readings. "pin 13 Select: follows Strobe", "pin 12 Paper end: stays high"
lpt::Text UnknownPlugText();
lpt::Text FollowText(uint8_t input, const LoopbackReadings& data, const LoopbackReadings& control);

// The repeated checks: "Pass 17 of 100, 2 failed" while they run ("Pass 17,
// 2 failed (Ctrl-C ends)" with no end given), then "Repeated: 100 passes, 3
// failed" and one report line a wire: "D2 -> pin 12 Paper end: failed 3 of
// 100: stuck high 2, shorted to D3 1", or "...: never failed".
lpt::Text ProgressText(const RepeatTally& tally, uint32_t total);
lpt::Text PassesText(const RepeatTally& tally, bool stopped);
lpt::Text TallyText(PlugKind kind, uint8_t wire, const RepeatTally& tally);
lpt::Text NoRepeatText();

// "Port restored: data 00h, control 0Ch", from what the registers read
// after the writes back; where that differs from what was written, both.
struct RestoredPort {
  uint8_t wroteData;
  uint8_t wroteControl;
  uint8_t readData;
  uint8_t readControl;  // bits 0..4
  bool controlIsCopy;   // the control read is the driver's copy
};
lpt::Text RestoredText(const RestoredPort& port);

struct Summary {
  bool dataPassed = true;
  bool controlTested = false;  // the control latches read back (direct access)
  bool controlPassed = true;
  bool plugFound = false;
  bool plugKnown = false;  // the plug is of one of the two wirings
  PlugKind kind = PlugKind::kData;
  uint8_t faultyWires = 0;  // bit n for wire n
  uint8_t heldLow = 0;      // without a plug: inputs held low
  uint32_t passes = 1;      // of the line checks
  uint32_t failedPasses = 0;
};

enum class Outcome : uint8_t { kPassed, kFailed, kNoPlug };

Outcome OutcomeOf(const Summary& summary);

// "Verdict: passed", "Verdict: FAILED: data register, D2",
// "Verdict: no loopback plug: only the data register was tested".
lpt::Text VerdictText(const Summary& summary);

}  // namespace portcheck
