// The loopback plug test: pins 2..6 (D0..D4) are wired back to pins 15, 13,
// 12, 10 and 11 (Error, Select, Paper end, Acknowledge, Busy). Each data
// line is put high alone and low alone; every input must follow its own
// line and no other, so a stuck, inverted or shorted line shows by name.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace portcheck {

constexpr uint8_t kWireCount = 5;

// One wire of the plug, driven by data line Dn (pin n + 2) for wire n,
// and the input it reaches.
struct Wire {
  uint8_t statusBit;  // mask in the status register
  uint8_t inputPin;
  lpt::TextView inputName;
  bool inverted;  // the port inverts the input in the status register
};

extern const Wire kWires[kWireCount];

// The status register read with each data line alone high (the others low)
// and alone low (the others high), in wire order, and with all five high:
// five wires all touching read low in every other step, as no plug can.
struct LoopbackReadings {
  uint8_t aloneHigh[kWireCount] = {};
  uint8_t aloneLow[kWireCount] = {};
  uint8_t allHigh = 0;
};

// Lets the inputs settle, then puts the eleven data bytes on the port and
// reads the status after each.
LoopbackReadings ReadLoopback();

enum class WireFault : uint8_t {
  kNone,
  kStuckHigh,
  kStuckLow,
  kInverted,
  kShorted,  // its wire touches others (the partners): joined levels
  kCrossed,  // follows another single line (the partner) instead of its own
  kWrong,    // changes, but by no rule above
};

struct WireVerdict {
  WireFault fault = WireFault::kNone;
  uint8_t partners = 0;  // for kShorted and kCrossed: bit n for Dn
};

struct LoopbackVerdict {
  // False when no input follows the data lines by any rule (each one
  // stuck, or moving on its own).
  bool plugFound = false;
  WireVerdict wires[kWireCount];
};

LoopbackVerdict JudgeLoopback(const LoopbackReadings& readings);

// The level of each wire's input pin in a status byte (bit n for wire n),
// Busy taken back through the port's inversion.
uint8_t InputLevels(uint8_t status);

}  // namespace portcheck
