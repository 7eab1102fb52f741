// The interface board on one port: the address latch that a rising Init edge
// loads from the data lines, the fifteen select lines and four address lines
// it drives, the data output that follows the data lines while Autofeed is
// low, and the two halves of the selected device's byte on the status pins.
#pragma once

#include <cstdint>

#include "bench/pins.h"

namespace bench::board {

constexpr uint8_t kSelectLines = 15;   // Sel0..Sel14
constexpr uint8_t kNoSelectLine = 15;  // select number 15 picks none
constexpr uint8_t kReceiverLine = 14;

struct Board {
  uint8_t addressLatch = 0xFF;  // power-on: no line selected
  uint8_t dataOutput = 0;
  bool initPin = true;
};

// Follows a change of the port's output pins.
void Drive(Board& board, const pins::Outputs& outputs);

// The active select line 0..14, or kNoSelectLine.
uint8_t SelectedLine(const Board& board);

// A3..A0 as latched.
uint8_t AddressLines(const Board& board);

// The status pins for the selected device answering `deviceByte`, the half
// chosen by Select-In; an absent device (`present` false) leaves them
// floating. Error is not the board's to set here.
pins::Inputs DeviceInputs(bool present, uint8_t deviceByte, const pins::Outputs& outputs);

// The devices on select lines 0..13 (line 14 is the receiver's).
void ClearDevices();
void SetDevice(uint8_t line, uint8_t byte);
void RemoveDevice(uint8_t line);
bool DeviceByte(uint8_t line, uint8_t& byte);

}  // namespace bench::board
