// The three registers of a PC parallel port: where they lie from the base
// address and which line each bit carries. Strobe, Autofeed and Select-In
// are inverted by the port on the way out, Busy on the way in. Each line is
// named once by its bit number; its mask follows from it.
#pragma once

#include <cstdint>

#include "platform/portregisters.h"

namespace lptport {

using platform::kControlOffset;
using platform::kStatusOffset;

constexpr uint8_t MaskOf(int16_t bitNumber) { return static_cast<uint8_t>(1u << bitNumber); }

// Control register.
constexpr int16_t kStrobeBitNumber = 0;     // pin 1, inverted
constexpr int16_t kAutofeedBitNumber = 1;   // pin 14, inverted
constexpr int16_t kInitBitNumber = 2;       // pin 16
constexpr int16_t kSelectInBitNumber = 3;   // pin 17, inverted
constexpr int16_t kIrqEnableBitNumber = 4;  // no line

// Status register.
constexpr int16_t kErrorBitNumber = 3;     // pin 15
constexpr int16_t kSelectBitNumber = 4;    // pin 13
constexpr int16_t kPaperEndBitNumber = 5;  // pin 12
constexpr int16_t kAckBitNumber = 6;       // pin 10
constexpr int16_t kBusyBitNumber = 7;      // pin 11, inverted

constexpr uint8_t kStrobeBit = MaskOf(kStrobeBitNumber);
constexpr uint8_t kAutofeedBit = MaskOf(kAutofeedBitNumber);
constexpr uint8_t kInitBit = MaskOf(kInitBitNumber);
constexpr uint8_t kSelectInBit = MaskOf(kSelectInBitNumber);
constexpr uint8_t kIrqEnableBit = MaskOf(kIrqEnableBitNumber);

constexpr uint8_t kErrorBit = MaskOf(kErrorBitNumber);
constexpr uint8_t kSelectBit = MaskOf(kSelectBitNumber);
constexpr uint8_t kPaperEndBit = MaskOf(kPaperEndBitNumber);
constexpr uint8_t kAckBit = MaskOf(kAckBitNumber);
constexpr uint8_t kBusyBit = MaskOf(kBusyBitNumber);

}  // namespace lptport
