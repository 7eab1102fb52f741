// The board panel. The address byte is shown only once the program has made
// the latch load it; before that the panel says it does not know.
#include "ifctest/board_panel.h"

#include <cstdint>

#include "ifctest/loop.h"
#include "ifctest/texts.h"
#include "lptport/board.h"
#include "lptport/outputimages.h"
#include "lptport/portselect.h"
#include "testerkit/screenframe.h"
#include "screenkit/textout.h"

using namespace lpt::literals;

namespace ifctest {
namespace {

constexpr lpt::TextView kBitLabels = "D7 D6 D5 D4 D3 D2 D1 D0";

constexpr screenkit::PlacedText kDataHeading[] = {
    {5, 3, "LOW ", "atenbyteinhalt LPT"},  // over the blank of the port number's field
    {24, 3, "LOW ", ":"},
    {17, 4, "LOW ", kBitLabels},
};

constexpr screenkit::PlacedText kOutputHeading[] = {
    {42, 3, "LOW ", "Datenbyte Interface Out:"},
    {55, 4, "LOW ", kBitLabels},
};

constexpr auto kBrackets = "┌───────────────────────┘ └───────────────────────────────────┐  ┌───┘ └───┐"_cp;
constexpr auto kSeparator = "▐▌"_cp;

// The brackets of row 7 tie each hex digit of row 6 to the lines it drives;
// the separator goes over the brackets' gap.
constexpr screenkit::PlacedText kAddressLabels[] = {
    {4, 6, "LOW ", "Adressbyte:   $"},
    {3, 7, "LOW ", kBrackets},
    {66, 7, "LOW ", kSeparator},
    {66, 8, "LOW ", kSeparator},
    {66, 9, "LOW ", kSeparator},
    {66, 10, "LOW ", kSeparator},
    {68, 8, "LOW ", "A3 A2 A1 A0"},
    {3, 8, "LOW ", "nix Sel Sel Sel Sel Sel Sel Sel Sel Sel Sel Sel Sel Sel Sel Sel"},
    {4, 9, "LOW ", "    14  13  12  11  10  9   8   7   6   5   4   3   2   1   0"},
};

constexpr int16_t kHighDigitColumn = 28;
constexpr int16_t kLowDigitColumn = 73;
constexpr int16_t kSelectRow = 10;
constexpr int16_t kSelectColumn0 = 64;  // under Sel 0; four columns per line leftwards

// Eight levels, bit 7 leftmost, three columns apart, bit 0 at `bit0Column`.
void WriteBitLevels(int16_t bit0Column, int16_t row, uint8_t value) {
  for (int16_t bit = 0; bit < 8; ++bit) {
    lptport::WriteLevelAt(static_cast<int16_t>(bit0Column - 3 * bit), row, "LOW ",
                          lptport::LineLevel(value, lptport::kLineStraight, bit));
  }
}

void DrawDataByte() {
  const uint8_t data = lptport::DataImage;
  screenkit::WriteAt(4, 5, "LOW ", testerkit::DollarHexText(data), 4);
  screenkit::WriteAt(8, 5, "LOW ", screenkit::BinText(data), 0);
  WriteBitLevels(38, 5, data);
}

// The board passes the data lines to its output only while Autofeed is low.
void DrawBoardOutput() {
  if (lptport::AutofeedState() == lptport::kLevelHigh) {
    screenkit::WriteAt(42, 5, "LOW ", "$XX XXXXXXXX ** ** ** ** ** ** ** **", 0);
    return;
  }
  const uint8_t data = lptport::DataImage;
  screenkit::WriteAt(42, 5, "LOW ", testerkit::DollarHexText(data), 0);
  screenkit::WriteAt(46, 5, "LOW ", screenkit::BinText(data), 0);
  WriteBitLevels(76, 5, data);
}

void DrawUnknownAddress() {
  screenkit::WriteAt(kHighDigitColumn, 6, "LOW ", "X", 0);
  screenkit::WriteAt(kLowDigitColumn, 6, "LOW ", "X", 0);
  for (int16_t bit = 0; bit < 4; ++bit) {
    screenkit::WriteAt(static_cast<int16_t>(77 - 3 * bit), kSelectRow, "LOW ", "XX", 0);
  }
  screenkit::WriteAt(4, kSelectRow, "LOW ", "**  **  **  **  **  **  **  **  **  **  **  **  **  **  **  **", 0);
}

// The active select line low, bright; the others high. Select number 15
// lands under "nix".
void WriteSelectLevels(int16_t selectNumber) {
  screenkit::WriteAt(4, kSelectRow, "LOW ", "HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI", 0);
  lptport::WriteLevelAt(static_cast<int16_t>(kSelectColumn0 - 4 * selectNumber), kSelectRow, "HIGH",
                        lptport::kLevelLow);
}

void DrawKnownAddress(uint8_t address) {
  const lpt::Text hex = screenkit::HexText(address);
  screenkit::WriteAt(kHighDigitColumn, 6, "LOW ", CharText(hex[0]), 0);
  screenkit::WriteAt(kLowDigitColumn, 6, "LOW ", CharText(hex[1]), 0);
  for (int16_t bit = 0; bit < 4; ++bit) {
    lptport::WriteLevelAt(static_cast<int16_t>(77 - 3 * bit), kSelectRow, "LOW ",
                          lptport::LineLevel(address, lptport::kLineStraight, bit));
  }
  WriteSelectLevels(lptport::SelectNumberOf(address));
}

}  // namespace

void DrawBoardPanel() {
  screenkit::WriteAt(4, 3, "HIGH", "D", 0);
  screenkit::WriteNumAt(22, 3, "LOW ", lptport::PortNumber, 2, 0);
  screenkit::WritePlaced(kDataHeading);
  DrawDataByte();
  screenkit::WritePlaced(kOutputHeading);
  DrawBoardOutput();
  screenkit::WritePlaced(kAddressLabels);
  if (AddressUnknown) {
    DrawUnknownAddress();
  } else {
    DrawKnownAddress(lptport::AddressByte);
  }
}

}  // namespace ifctest
