// The decimal entry of a whole data byte, as the D b command of both
// testers asks for it.
#pragma once

#include <cstdint>

namespace testerkit {

// Reads a number in the field at column, row until it is 0..255. A refused
// number brings the range message at (3, 6) in inverse video and a short
// high tone, and the field then offers 0, so leaving it without a number
// gives 0, not the old byte. The message is blanked once a byte is taken.
uint8_t ReadByteAt(int16_t column, int16_t row, int16_t width, uint8_t offered);

}  // namespace testerkit
