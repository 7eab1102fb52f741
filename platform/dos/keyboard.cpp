// INT 16h keyboard. An extended key reaches the program as 0 and then its
// scan code, whether the BIOS marks it with 00h or, for the enhanced keys
// (grey cursor block), with E0h.
#include "platform/keyboard.h"

#include "platform/dos/dos.h"
#include "platform/dos/console.h"
#include "platform/speaker.h"

namespace platform {
namespace {

constexpr uint8_t kReadKeystroke = 0x00;
constexpr uint8_t kKeystrokeWaiting = 0x01;
constexpr uint8_t kEnhancedKeyMark = 0xE0;

bool secondCodeWaiting = false;
uint8_t secondCode = 0;

}  // namespace

bool KeyPressed() {
  dos::ShowCursorPlace();
  if (secondCodeWaiting) return true;
  dos::Registers r;
  r.ax = dos::WithHigh(kKeystrokeWaiting, 0);
  dos::Interrupt<dos::kKeyboardBios>(r);
  return !r.zero;  // ZF set: buffer empty
}

uint8_t ReadKey() {
  dos::ShowCursorPlace();
  if (secondCodeWaiting) {
    secondCodeWaiting = false;
    return secondCode;
  }
  dos::Registers r;
  r.ax = dos::WithHigh(kReadKeystroke, 0);
  dos::Interrupt<dos::kKeyboardBios>(r);
  const uint8_t character = dos::LowByte(r.ax);
  const uint8_t scanCode = dos::HighByte(r.ax);
  // E0h with scan code 0 is the character typed as Alt+224.
  if (character == 0 || (character == kEnhancedKeyMark && scanCode != 0)) {
    secondCodeWaiting = true;
    secondCode = scanCode;
    return 0;
  }
  return character;
}

// DOS has nothing to sleep in: the waits poll, as the programs always did.
void WaitUntilKeyPressed() {
  while (!KeyPressed()) {
  }
}

bool KeyPressedWithin(uint16_t milliseconds) {
  DelayMs(milliseconds);
  return KeyPressed();
}

bool KeyPressedAfterRest(uint16_t) { return KeyPressed(); }

}  // namespace platform
