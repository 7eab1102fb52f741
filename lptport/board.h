// The interface board behind the port: a select number (one of fifteen
// select lines, or none) and an address nibble latched from the data lines
// by a rising Init edge, a data output enabled by Autofeed low, and a byte
// read back in two nibbles chosen by Select-In on status bits 7..4.
#pragma once

#include <cstdint>

namespace lptport {

// The board's address latch as far as the program tracks it.
extern uint8_t AddressByte;

constexpr int16_t kNoSelectLine = 15;

// The select number a latched byte names in its high nibble (15: none).
uint8_t SelectNumberOf(uint8_t addressByte);

// Latches the select number and the address nibble (out of range: 15).
// DataImage is not changed.
void SelectBoardLine(int16_t selectNumber, int16_t addressNibble);

// Selects like SelectBoardLine and reads one byte from the selected device.
uint8_t ReadBoardByte(int16_t selectNumber, int16_t addressNibble);

}  // namespace lptport
