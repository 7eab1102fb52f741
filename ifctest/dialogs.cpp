// The three dialogs. Each leaves its marks on the screen (highlights, the
// test's message); the loop's redraw after it puts the panels right.
#include "ifctest/dialogs.h"

#include <cstdint>

#include "ifctest/io_panels.h"
#include "ifctest/loop.h"
#include "ifctest/texts.h"
#include "lptport/byteentry.h"
#include "lptport/helppage.h"
#include "lptport/outputimages.h"
#include "lptport/screenframe.h"
#include "lptport/testsignal.h"
#include "platform/console.h"
#include "screenkit/cursor.h"
#include "screenkit/keys.h"
#include "screenkit/textout.h"

namespace ifctest {
namespace {

constexpr int16_t kFieldColumn = 12;
constexpr int16_t kFieldRow = 4;
constexpr int16_t kFieldWidth = 4;

constexpr lptport::CommandLetter kCommandLetters[] = {
    {4, 3, "D"}, {71, 14, "R"}, {58, 14, "L"}, {44, 14, "I"}, {31, 14, "A"}, {18, 14, "S"},
};

// D dims and b and the digits of D7..D0 light up: the keys that now count.
void MarkSecondKeys() {
  screenkit::WriteAt(4, 3, "LOW ", "D", 0);
  screenkit::WriteAt(9, 3, "HIGH", "b", 0);
  for (int16_t bit = 7; bit >= 0; --bit) {
    screenkit::WriteAt(static_cast<int16_t>(39 - 3 * bit), 4, "HIGH", CharText(static_cast<uint8_t>('0' + bit)), 0);
  }
}

void EnterDecimal() {
  screenkit::WriteAt(4, kFieldRow, "HIGH", "dezimal:", 0);
  cursor::RestoreCursor();
  lptport::DataImage = lptport::ReadByteAt(kFieldColumn, kFieldRow, kFieldWidth, lptport::DataImage);
  screenkit::WriteAt(4, kFieldRow, "LOW ", " ", 12);  // the word and the field
}

// One half period: D0 flips, its level blinks in inverse video, and the
// board's answer is read while the line holds; a key ends the wait. True
// when a key came.
bool TestHalfPeriod() {
  lptport::DataImage = static_cast<uint8_t>(lptport::DataImage ^ 1);
  lptport::WriteLevelAt(38, 5, "INV ", lptport::LineLevel(lptport::DataImage, lptport::kLineStraight, 0));
  screenkit::WriteAt(4, 5, "LOW ", lptport::DollarHexText(lptport::DataImage), 4);
  screenkit::WriteAt(8, 5, "LOW ", screenkit::BinText(lptport::DataImage), 0);
  lptport::WriteDataImage();
  DrawInputPanel();
  return lptport::WaitHalfPeriod();
}

}  // namespace

void EditDataByte() {
  MarkSecondKeys();
  screenkit::WaitForKey();
  const int16_t key = screenkit::ReadKeyCode();
  if (key >= '0' && key <= '7') {
    lptport::DataImage = static_cast<uint8_t>(lptport::DataImage ^ (1 << (key - '0')));
  } else if (key == 'B' || key == 'b') {
    EnterDecimal();
  }
}

void ShowHelp() {
  lptport::ShowRegisterHelp();
  platform::ClearScreen();
  DrawScreen();
}

void RunTest() {
  lptport::OpenTestSignal(kCommandLetters);
  // With Autofeed low the board passes the signal to its data output.
  if (lptport::AutofeedState() == lptport::kLevelHigh) {
    ToggleAutofeed();
    lptport::WriteControlImage();
  }
  lptport::RepeatUntilKey(TestHalfPeriod);
  DrawKeyHints();
}

}  // namespace ifctest
