#include "testerkit/testsignal.h"

#include "lptport/outputimages.h"
#include "platform/keyboard.h"
#include "screenkit/cursor.h"
#include "screenkit/keys.h"
#include "screenkit/textout.h"

namespace testerkit {
namespace {

constexpr uint16_t kHalfPeriodMs = 499;
constexpr int16_t kPromptRow = 22;

// The whole row blanked first, so no key hint is left beside it.
void WritePrompt() {
  screenkit::WriteAt(5, kPromptRow, "LOW ", " ", 74);
  screenkit::WriteAt(23, kPromptRow, "HIGH", "Mit beliebiger Taste Test beenden!", 0);
}

void SetD0(uint8_t level) {
  lptport::DataImage = level;
  lptport::WriteDataImage();
}

// The pin never stops half-way high.
bool WholePeriod() {
  SetD0(1);
  const bool keyCame = WaitHalfPeriod();
  SetD0(0);
  return keyCame || WaitHalfPeriod();
}

}  // namespace

void OpenTestSignal(const screenkit::PlacedText (&letters)[6]) {
  WritePrompt();
  screenkit::WritePlaced(letters);
  cursor::HideCursor();
}

void RepeatUntilKey(bool (*step)()) {
  while (!step()) {
  }
  screenkit::ReadKeyCode();
}

bool WaitHalfPeriod() { return platform::KeyPressedWithin(kHalfPeriodMs); }

void RunTestSignal() {
  WritePrompt();
  lptport::SetAutofeed(0);
  RepeatUntilKey(WholePeriod);
}

}  // namespace testerkit
