// Byte-wide I/O port access. Raw register bytes cross this line: every
// backend (direct instructions, ppdev, the bench, the test fake) passes them
// untouched, and the core applies the lines' inversions itself.
#pragma once

#include <cstdint>

namespace platform {

// One read of the I/O port at `address`, made at once.
uint8_t PortRead(uint16_t address);

// One write of `value` to the I/O port at `address`, made at once.
void PortWrite(uint16_t address, uint8_t value);

}  // namespace platform
