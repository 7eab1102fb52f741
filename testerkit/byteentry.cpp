/*
 * Asks for a number until it fits a byte, showing a message and sounding a tone after each
 * refusal.
 */
#include "testerkit/byteentry.h"

#include "platform/text.h"
#include "screenkit/fields.h"
#include "screenkit/tone.h"
#include "screenkit/textout.h"

using namespace lpt::literals;

namespace testerkit {
namespace {

constexpr auto kRangeMessage = " nur 0 .. 255 möglich! "_cp;
constexpr int16_t kMessageColumn = 3;
constexpr int16_t kMessageRow = 6;
constexpr uint16_t kRefuseToneHz = 2000;
constexpr uint16_t kRefuseToneMs = 100;

bool IsByte(int16_t value) { return value >= 0 && value <= 255; }

}  // namespace

uint8_t ReadByteAt(int16_t column, int16_t row, int16_t width, uint8_t offered) {
  // Kept in 16 bits so that 300 is seen as too large; in a byte it would become 44.
  int16_t value = offered;
  for (;;) {
    int16_t endingKey = 0;
    screenkit::ReadIntAt(column, row, width, "HIGH", value, endingKey);
    if (IsByte(value)) break;
    value = 0;
    screenkit::WriteAt(kMessageColumn, kMessageRow, "INV ", kRangeMessage, 0);
    screenkit::Beep(kRefuseToneHz, kRefuseToneMs);
  }
  // Empty text padded to the message's length blanks it, whether it was shown or not.
  screenkit::WriteAt(kMessageColumn, kMessageRow, "HIGH", "", static_cast<int16_t>(kRangeMessage.size()));
  return static_cast<uint8_t>(value);
}

}  // namespace testerkit
