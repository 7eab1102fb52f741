// The bytes of the BIOS data area the programs read, built from the ports
// the Linux platform found (or the bench): the equipment byte at 11h with
// the number of parallel ports in bits 7..6, the LPT1..LPT3 base addresses
// as words at 08h, 0Ah, 0Ch. Every other byte reads 0.
#pragma once

#include <cstdint>

namespace platform::posix::bios {

// The byte at 0040h:offset for `count` ports with `bases[0..2]`.
uint8_t TableByte(uint8_t count, const uint16_t (&bases)[3], uint16_t offset);

}  // namespace platform::posix::bios
