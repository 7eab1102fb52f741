// The D command of both testers: a second key flips one data bit (0..7) or
// opens the decimal entry of the whole byte (b); letters act alike in upper
// and lower case, and any other key, extended ones too, does nothing.
#pragma once

#include <cstdint>

namespace testerkit {

// Where a tester's screen shows the keys that count after D: its D on row 3
// with the b of "Datenbyteinhalt" five columns right, and the digits of
// "D7 .. D0" on row 4, three columns apart.
struct DataByteKeys {
  int16_t commandColumn;
  int16_t bit0Column;  // the 0 of "D0"
  void (*enterDecimal)();  // the tester's own field; it changes `image` itself
};

// The D dims and the second keys light up until the caller's redraw; the
// wait for the second key has the cursor hidden, the entry it opens has it
// shown.
void EditDataByte(uint8_t& image, const DataByteKeys& keys);

}  // namespace testerkit
