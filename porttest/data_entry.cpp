// The data byte entry. While it waits for its second key the status panel
// stands still: the command owns the loop until it returns.
#include "porttest/data_entry.h"

#include <cstdint>

#include "lptport/byteentry.h"
#include "lptport/outputimages.h"
#include "porttest/loop.h"
#include "porttest/panels.h"
#include "screenkit/cursor.h"
#include "screenkit/keys.h"
#include "screenkit/textout.h"

namespace porttest {
namespace {

struct Mark {
  int16_t column;
  int16_t row;
  lpt::TextView keyword;
  lpt::TextView text;
};

// The D dims; the b of Datenbyteinhalt and the digits of D7..D0 light up:
// the keys that now count.
constexpr Mark kSecondKeys[] = {
    {5, 3, "LOW ", "D"},  {10, 3, "HIGH", "b"}, {49, 4, "HIGH", "7"}, {52, 4, "HIGH", "6"},
    {55, 4, "HIGH", "5"}, {58, 4, "HIGH", "4"}, {61, 4, "HIGH", "3"}, {64, 4, "HIGH", "2"},
    {67, 4, "HIGH", "1"}, {70, 4, "HIGH", "0"},
};

void MarkSecondKeys() {
  for (const Mark& m : kSecondKeys) screenkit::WriteAt(m.column, m.row, m.keyword, m.text, 0);
}

void FlipDataBit(int16_t bit) {
  const uint8_t weight = static_cast<uint8_t>(1u << bit);
  if (LevelText(DataImage, lptport::kLineStraight, bit) == "lo") {
    DataImage = static_cast<uint8_t>(DataImage + weight);
  } else {
    DataImage = static_cast<uint8_t>(DataImage - weight);
  }
}

// The field stands below the word; both stay until the loop redraws.
void EnterDecimal() {
  screenkit::WriteAt(5, 4, "HIGH", "Dez", 0);
  DataImage = lptport::ReadByteAt(5, 5, 3, DataImage);
}

}  // namespace

// The highlights stay until the loop redraws the data panel.
void EditDataByte() {
  MarkSecondKeys();
  cursor::HideCursor();
  screenkit::WaitForKey();
  cursor::RestoreCursor();
  const int16_t key = screenkit::ReadKeyCode();
  if (key >= '0' && key <= '7') {
    FlipDataBit(static_cast<int16_t>(key - '0'));
  } else if (key == 'b' || key == 'B') {
    EnterDecimal();
  }
}

}  // namespace porttest
