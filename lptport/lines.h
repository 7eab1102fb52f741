// The three registers of a PC parallel port: where they lie from the base
// address and which line each bit carries. Strobe, Autofeed and Select-In
// are inverted by the port on the way out, Busy on the way in.
#pragma once

#include <cstdint>

namespace lptport {

constexpr uint16_t kStatusOffset = 1;
constexpr uint16_t kControlOffset = 2;

// Control register.
constexpr uint8_t kStrobeBit = 0x01;     // pin 1, inverted
constexpr uint8_t kAutofeedBit = 0x02;   // pin 14, inverted
constexpr uint8_t kInitBit = 0x04;       // pin 16
constexpr uint8_t kSelectInBit = 0x08;   // pin 17, inverted
constexpr uint8_t kIrqEnableBit = 0x10;  // no line

// Status register.
constexpr uint8_t kErrorBit = 0x08;     // pin 15
constexpr uint8_t kSelectBit = 0x10;    // pin 13
constexpr uint8_t kPaperEndBit = 0x20;  // pin 12
constexpr uint8_t kAckBit = 0x40;       // pin 10
constexpr uint8_t kBusyBit = 0x80;      // pin 11, inverted

}  // namespace lptport
