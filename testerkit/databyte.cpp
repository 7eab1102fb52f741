/*
 * Waits for the key that follows D and either flips one bit of the byte or calls the tester's
 * decimal entry.
 */
#include "testerkit/databyte.h"

#include "platform/text.h"
#include "screenkit/cursor.h"
#include "screenkit/keys.h"
#include "screenkit/textout.h"

namespace testerkit {
namespace {

constexpr int16_t kCommandRow = 3;
constexpr int16_t kBitRow = 4;
constexpr int16_t kByteLetterOffset = 5;  // "Datenbyteinhalt": the b after "Daten"
constexpr int16_t kBitSpacing = 3;

void MarkSecondKeys(const DataByteKeys& keys) {
  screenkit::WriteAt(keys.commandColumn, kCommandRow, "LOW ", "D", 0);
  screenkit::WriteAt(static_cast<int16_t>(keys.commandColumn + kByteLetterOffset), kCommandRow, "HIGH", "b", 0);
  for (int16_t bit = 7; bit >= 0; --bit) {
    const char digit = static_cast<char>('0' + bit);
    // Bit 7 lands 21 columns left of bit 0. The view covers the local character, so it must not
    // outlive this pass.
    screenkit::WriteAt(static_cast<int16_t>(keys.bit0Column - kBitSpacing * bit), kBitRow, "HIGH",
                       lpt::TextView(&digit, 1), 0);
  }
}

}  // namespace

void EditDataByte(uint8_t& image, const DataByteKeys& keys) {
  MarkSecondKeys(keys);
  cursor::HideCursor();
  screenkit::WaitForKey();
  // Restored before enterDecimal runs, so its field has a cursor.
  cursor::RestoreCursor();
  const int16_t key = screenkit::ReadKeyCode();
  if (key >= '0' && key <= '7') {
    // XOR flips just that bit: key 3 turns $10 into $18, and pressed again, back.
    image = static_cast<uint8_t>(image ^ (1u << (key - '0')));
  } else if (key == 'b' || key == 'B') {
    keys.enterDecimal();
  }
}

}  // namespace testerkit
