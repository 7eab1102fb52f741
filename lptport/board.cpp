// The interface board as the programs drive it: the select number and the
// address nibble go out on the data lines and are latched by an Init pulse;
// the selected device answers on status bits 7..4, one nibble at a time.
#include "lptport/board.h"

#include "lptport/outputimages.h"
#include "lptport/portselect.h"
#include "platform/portio.h"

namespace lptport {

uint8_t AddressByte = 255;

namespace {

// Entry n: the latch's high nibble for select number n, its bits reversed
// (the board's wiring puts bit 0 of the select number on D7).
constexpr uint8_t kSelectNibbles[16] = {0x00, 0x80, 0x40, 0xC0, 0x20, 0xA0, 0x60, 0xE0,
                                        0x10, 0x90, 0x50, 0xD0, 0x30, 0xB0, 0x70, 0xF0};

int16_t ClampToNibble(int16_t value) {
  return (value < 0 || value > 15) ? kNoSelectLine : value;
}

// The board's byte arrives on status bits 7..4.
uint8_t ReadStatusNibble() { return static_cast<uint8_t>(platform::PortRead(StatusPort) & 0xF0); }

}  // namespace

void SelectBoardLine(int16_t selectNumber, int16_t addressNibble) {
  // Autofeed high first: the board's data output must not follow the
  // address byte.
  SetAutofeed(1);
  const int16_t select = ClampToNibble(selectNumber);
  const int16_t nibble = ClampToNibble(addressNibble);
  platform::PortWrite(DataPort, static_cast<uint8_t>(kSelectNibbles[select] + nibble));
  SetInit(0);
  SetInit(1);  // the rising edge loads the latch
  SetInit(0);
}

uint8_t ReadBoardByte(int16_t selectNumber, int16_t addressNibble) {
  SelectBoardLine(selectNumber, addressNibble);
  SetStrobe(0);
  SetSelectIn(0);
  const uint8_t low = static_cast<uint8_t>(ReadStatusNibble() >> 4);
  SetSelectIn(1);
  const uint8_t high = ReadStatusNibble();
  SetStrobe(1);
  // Busy's inversion by the port is left in: bits 3 and 7 come as read.
  return static_cast<uint8_t>(high + low);
}

uint8_t SelectNumberOf(uint8_t addressByte) {
  const uint8_t high = static_cast<uint8_t>(addressByte & 0xF0);
  uint8_t number = 0;
  while (kSelectNibbles[number] != high) ++number;  // every high nibble stands in the table
  return number;
}

}  // namespace lptport
