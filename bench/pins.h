// The PC port between its registers and the connector: which levels the
// latches put on the output pins and how the input pins read back in the
// status register. The inversions live here and only here.
#pragma once

#include <cstdint>

namespace bench::pins {

// Levels at the connector, true = high.
struct Outputs {
  uint8_t data = 0;       // D7..D0, pins 9..2
  bool strobe = true;     // pin 1
  bool autofeed = true;   // pin 14
  bool init = true;       // pin 16
  bool selectIn = true;   // pin 17
};

struct Inputs {
  bool error = true;     // pin 15
  bool select = true;    // pin 13
  bool paperEnd = true;  // pin 12
  bool ack = true;       // pin 10
  bool busy = true;      // pin 11
};

// Open inputs: the port's pull-ups hold every line high.
constexpr Inputs kFloating{};

Outputs OutputsOf(uint8_t dataLatch, uint8_t controlLatch);

// The status register as a typical port shows the input pins.
uint8_t StatusOf(const Inputs& inputs);

// The input pins that make the status register read `status` in bits 7..3.
Inputs InputsForStatus(uint8_t status);

// What a read of the control register gives for the latch.
uint8_t ControlReadBack(uint8_t controlLatch);

}  // namespace bench::pins
