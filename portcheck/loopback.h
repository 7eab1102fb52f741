// The loopback plugs: five outputs of the port wired back to its five
// inputs (pins 15, 13, 12, 10 and 11: Error, Select, Paper end,
// Acknowledge, Busy). Two wirings are common: the data plug loops D0..D4,
// the control plug loops D0 and the four control lines (Strobe, Autofeed,
// Init, Select-In). Each output is put high alone and low alone, and all
// together high and low; every input must follow its own output and no
// other, so a stuck, inverted or shorted wire shows by name.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace portcheck {

constexpr uint8_t kWireCount = 5;

enum class PlugKind : uint8_t { kData, kControl };

// The input of wire n, the same in both wirings.
struct Input {
  uint8_t statusBit;  // mask in the status register
  uint8_t pin;
  lpt::TextView name;
  bool inverted;  // the port inverts the input in the status register
};

extern const Input kInputs[kWireCount];

// The output that drives wire n: a data line, or a control line with the
// port's inversion between its register bit and its pin.
struct Output {
  uint8_t dataBit;     // mask in the data register, 0 for a control line
  uint8_t controlBit;  // mask in the control register, 0 for a data line
  bool inverted;       // the pin is high while the control bit is clear
  uint8_t pin;
  lpt::TextView name;
};

// The outputs of wires 0..4 in one wiring.
const Output* OutputsOf(PlugKind kind);

// The status register read with each output alone high (the others low)
// and alone low (the others high), in wire order, and with all five high
// and all five low.
struct LoopbackReadings {
  uint8_t aloneHigh[kWireCount] = {};
  uint8_t aloneLow[kWireCount] = {};
  uint8_t allHigh = 0;
  uint8_t allLow = 0;
};

// Lets the inputs settle, then drives the twelve steps of the wiring and
// reads the status after each. `control` is the control byte the lines not
// driven by the wiring keep (for the data plug: the whole control register,
// never written).
LoopbackReadings ReadLoopback(PlugKind kind, uint8_t control);

enum class WireFault : uint8_t {
  kNone,
  kStuckHigh,
  kStuckLow,
  kInverted,
  kShorted,  // its wire touches others (the partners): joined levels
  kCrossed,  // follows another single output (the partner) instead of its own
  kWrong,    // changes, but by no rule above
};

struct WireVerdict {
  WireFault fault = WireFault::kNone;
  uint8_t partners = 0;  // for kShorted and kCrossed: bit m for wire m's output
};

struct LoopbackVerdict {
  // False when no input follows the outputs by any rule (each one stuck,
  // or moving on its own).
  bool plugFound = false;
  WireVerdict wires[kWireCount];
};

LoopbackVerdict JudgeLoopback(const LoopbackReadings& readings);

// Whether a control plug answers when no data line moved an input (its D0
// wire cut): Busy following Select-In alone, then Paper end following
// Autofeed alone, while no other input moves. Select-In is tried first: on
// the interface board it only picks which half of a device's byte shows,
// on a printer it only selects it, so no latch is loaded and no count
// cleared. Autofeed, which opens the board's data output, is tried only
// when Select-In answered, with the data lines at `data` (as found); a
// board whose byte halves differ in Busy alone is then told apart, as on
// it no input follows Autofeed. Strobe and Init never move. Writes
// `control` back at the end.
bool ControlPlugAnswers(uint8_t control, uint8_t data);

// Whether the wire's input follows its wiring's outputs by some rule (its
// own, inverted, joined or crossed), not only sitting at one level.
bool WireFollows(const WireVerdict& wire);

// The level of each wire's input pin in a status byte (bit n for wire n),
// Busy taken back through the port's inversion.
uint8_t InputLevels(uint8_t status);

// Inputs that read low in every step: something holds them, as no port
// with nothing plugged in does (its inputs float high).
uint8_t InputsHeldLow(const LoopbackReadings& readings);

// Inputs that read both levels across the steps.
uint8_t InputsMoving(const LoopbackReadings& readings);

// Which plug the two sets of readings show: the wiring whose outputs its
// inputs follow. `known` is false when the inputs follow both wirings'
// lines, or neither's beyond D0 (which both share).
struct PlugChoice {
  bool known = false;
  PlugKind kind = PlugKind::kData;
};
PlugChoice ChoosePlug(const LoopbackVerdict& data, const LoopbackVerdict& control);

// The output an input follows alone, straight or inverted, over the
// readings of one wiring; false when it follows none.
struct Following {
  uint8_t wire = 0;  // the output of that wire
  bool inverted = false;
};
bool FollowedOutput(const LoopbackReadings& readings, uint8_t input, Following& found);

}  // namespace portcheck
