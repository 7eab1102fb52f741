// Reads of the BIOS data area (segment 0040h). Where there is no PC BIOS the
// platform builds the bytes the programs read from the ports it found: the
// equipment byte at 11h (bits 7..6 = number of parallel ports) and the base
// address words at 08h, 0Ah, 0Ch (LPT1..LPT3, 0 for an empty entry).
#pragma once

#include <cstdint>

namespace platform {

constexpr uint16_t kBiosEquipmentHigh = 0x11;
constexpr uint16_t kBiosLptBases = 0x08;

// The byte at 0040h:offset.
uint8_t BiosDataByte(uint16_t offset);

// The little-endian word at 0040h:offset.
uint16_t BiosDataWord(uint16_t offset);

}  // namespace platform
