// The two dialogs. Each leaves its marks on the screen (highlights, the
// test's message); the loop's redraw after it puts the panels right.
#include "ifctest/dialogs.h"

#include <cstdint>

#include "ifctest/io_panels.h"
#include "ifctest/loop.h"
#include "testerkit/byteentry.h"
#include "testerkit/databyte.h"
#include "lptport/outputimages.h"
#include "testerkit/screenframe.h"
#include "testerkit/testsignal.h"
#include "screenkit/textout.h"

namespace ifctest {
namespace {

constexpr int16_t kFieldColumn = 12;
constexpr int16_t kFieldRow = 4;
constexpr int16_t kFieldWidth = 4;

constexpr screenkit::PlacedText kCommandLetters[] = {
    {4, 3, "LOW ", "D"},   {71, 14, "LOW ", "R"}, {58, 14, "LOW ", "L"},
    {44, 14, "LOW ", "I"}, {31, 14, "LOW ", "A"}, {18, 14, "LOW ", "S"},
};

void EnterDecimal() {
  screenkit::WriteAt(4, kFieldRow, "HIGH", "dezimal:", 0);
  lptport::DataImage = testerkit::ReadByteAt(kFieldColumn, kFieldRow, kFieldWidth, lptport::DataImage);
  screenkit::WriteAt(4, kFieldRow, "LOW ", " ", 12);  // the word and the field
}

constexpr testerkit::DataByteKeys kSecondKeys = {4, 39, EnterDecimal};

// One half period: D0 flips, its level blinks in inverse video, and the
// board's answer is read while the line holds; a key ends the wait. True
// when a key came.
bool TestHalfPeriod() {
  lptport::DataImage = static_cast<uint8_t>(lptport::DataImage ^ 1);
  lptport::WriteLevelAt(38, 5, "INV ", lptport::LineLevel(lptport::DataImage, lptport::kLineStraight, 0));
  screenkit::WriteAt(4, 5, "LOW ", testerkit::DollarHexText(lptport::DataImage), 4);
  screenkit::WriteAt(8, 5, "LOW ", screenkit::BinText(lptport::DataImage), 0);
  lptport::WriteDataImage();
  DrawInputPanel();
  return testerkit::WaitHalfPeriod();
}

}  // namespace

void EditDataByte() { testerkit::EditDataByte(lptport::DataImage, kSecondKeys); }

void RunTest() {
  testerkit::OpenTestSignal(kCommandLetters);
  // With Autofeed low the board passes the signal to its data output.
  if (lptport::AutofeedState() == lptport::kLevelHigh) {
    ToggleAutofeed();
    lptport::WriteControlImage();
  }
  testerkit::RepeatUntilKey(TestHalfPeriod);
  DrawKeyHints();
}

}  // namespace ifctest
