// The board panel drawn on its own from given images.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ifctest/board_panel.h"
#include "ifctest/loop.h"
#include "ifctest_fixture.h"
#include "lptport/board.h"
#include "lptport/outputimages.h"
#include "lptport/portselect.h"
#include "platform/fake/fake.h"

namespace ifctesttest {
namespace {

struct Images {
  uint8_t data;
  uint8_t control;
  bool addressKnown;
  uint8_t address;
};

// The panel takes no arguments and draws from these globals, so they are set after the reset and
// before the run. Setting all of them on each call keeps one case's values out of the next. The
// address is stored even when it is flagged unknown, which lets a case prove that the stored byte
// is not shown.
void DrawWith(const Images& images, int16_t portNumber = 1) {
  platform::fake::Reset();
  lptport::PortNumber = portNumber;
  lptport::DataImage = images.data;
  lptport::ControlImage = images.control;
  lptport::AddressByte = images.address;
  ifctest::AddressUnknown = !images.addressKnown;
  platform::fake::Run(ifctest::DrawBoardPanel);
}

struct AddressCase {
  const char* name;
  bool known;
  uint8_t address;
  const char* highDigit;  // column 28, row 6
  const char* lowDigit;   // column 73, row 6
  const char* selectRow;  // row 10, columns 4..65
  int brightColumn;       // the active line's "lo", 0 for none
  // The low digit keeps its bit order, A3 first: 5 is 0101 and reads lo HI lo HI.
  const char* lines;      // row 10, columns 68..78
};

// Row 9 numbers the lines from 14 (column 8) down to 0 (column 64).
const AddressCase kAddressCases[] = {
    {"unknown", false, 0x3C, "X", "X", "**  **  **  **  **  **  **  **  **  **  **  **  **  **  **  **", 0,
     "XX XX XX XX"},
    {"nix", true, 0xF0, "F", "0", "lo  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI", 4,
     "lo lo lo lo"},
    {"sel1", true, 0x8F, "8", "F", "HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  lo  HI", 60,
     "HI HI HI HI"},
    {"sel14", true, 0x70, "7", "0", "HI  lo  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI", 8,
     "lo lo lo lo"},
    {"sel12", true, 0x3C, "3", "C", "HI  HI  HI  lo  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI", 16,
     "HI HI lo lo"},
    {"sel0", true, 0x05, "0", "5", "HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  HI  lo", 64,
     "lo HI lo HI"},
};

class AddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(AddressTest, ShowsSelectLineAndAddressLines) {
  const AddressCase& c = GetParam();
  DrawWith({0, 0, c.known, c.address});
  EXPECT_EQ(platform::fake::TextAt(28, 6, 1), c.highDigit);
  EXPECT_EQ(platform::fake::TextAt(73, 6, 1), c.lowDigit);
  // Sixteen two-letter levels at a spacing of four columns take 15 * 4 + 2 = 62 cells.
  EXPECT_EQ(platform::fake::TextAt(4, 10, 62), c.selectRow);
  EXPECT_EQ(platform::fake::TextAt(68, 10, 11), c.lines);
  // The attribute is checked at the first letter of each level. No column equals 0, so the unknown
  // address expects every level in normal brightness.
  for (int column = 4; column <= 64; column += 4) {
    const uint8_t expected = column == c.brightColumn ? kBright : kNormal;
    EXPECT_EQ(platform::fake::AttrAt(column, 10), expected) << "column " << column;
  }
}

// The case name becomes part of the test name, so it must be unique in its table and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Board, AddressTest, ::testing::ValuesIn(kAddressCases),
                         [](const auto& param) { return std::string(param.param.name); });

struct OutputCase {
  const char* name;
  uint8_t data;
  uint8_t control;
  const char* left;   // row 5 from column 4: the data byte
  const char* right;  // row 5 from column 42: the board's data output
};

// Bit 1 of the control image set means Autofeed low. The zero byte is there to tell an output of
// all lo from no known output, which shows X and asterisks instead.
const OutputCase kOutputCases[] = {
    // The worked example: Autofeed low passes the byte to the output.
    {"autofeed_low", 0xA5, 0x02, "$A5 10100101 HI lo HI lo lo HI lo HI", "$A5 10100101 HI lo HI lo lo HI lo HI"},
    {"autofeed_low_zero", 0x00, 0x02, "$00 00000000 lo lo lo lo lo lo lo lo",
     "$00 00000000 lo lo lo lo lo lo lo lo"},
    {"autofeed_high", 0xA5, 0x00, "$A5 10100101 HI lo HI lo lo HI lo HI", "$XX XXXXXXXX ** ** ** ** ** ** ** **"},
};

class OutputTest : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputTest, DataByteAndBoardOutput) {
  const OutputCase& c = GetParam();
  DrawWith({c.data, c.control, true, 0x3C});
  // The left half shows the data image whatever Autofeed does; the right half depends on the
  // control image as well.
  EXPECT_EQ(platform::fake::TextAt(4, 5, 36), c.left);
  EXPECT_EQ(platform::fake::TextAt(42, 5, 36), c.right);
}

INSTANTIATE_TEST_SUITE_P(Board, OutputTest, ::testing::ValuesIn(kOutputCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(BoardPanel, HeadingNamesThePortWithTheCommandLetterBright) {
  DrawWith({0, 0, false, 255}, 3);
  EXPECT_EQ(platform::fake::TextAt(4, 3, 21), "Datenbyteinhalt LPT3:");
  EXPECT_EQ(platform::fake::AttrAt(4, 3), kBright);
  EXPECT_EQ(platform::fake::AttrAt(5, 3), kNormal);
  EXPECT_EQ(platform::fake::TextAt(42, 3, 24), "Datenbyte Interface Out:");
  // The labels start 13 columns into their half, after "$A5 10100101 ", so that each stands above
  // its level in row 5.
  EXPECT_EQ(platform::fake::TextAt(17, 4, 23), "D7 D6 D5 D4 D3 D2 D1 D0");
  EXPECT_EQ(platform::fake::TextAt(55, 4, 23), "D7 D6 D5 D4 D3 D2 D1 D0");
}

TEST(BoardPanel, BracketsTieEachHexDigitToItsLines) {
  DrawWith({0, 0, true, 0x3C});
  EXPECT_EQ(platform::fake::TextAt(4, 6, 15), "Adressbyte:   $");
  // The whole row is compared, so a bracket that is too long or shifted fails even where the gaps
  // are right. The gaps at columns 28 and 73 are where row 6 puts the high and low digits.
  EXPECT_EQ(platform::fake::RowText(7), "  ┌───────────────────────┘ └───────────────────────────────────┐▐▌┌───┘ └───┐  ");
  // The brackets open under the digits they belong to.
  EXPECT_EQ(platform::fake::TextAt(28, 7, 1), " ");
  EXPECT_EQ(platform::fake::TextAt(73, 7, 1), " ");
  EXPECT_EQ(platform::fake::TextAt(3, 8, 76), "nix Sel Sel Sel Sel Sel Sel Sel Sel Sel Sel Sel Sel Sel Sel Sel▐▌A3 A2 A1 A0");
  // Column 4 has no number because the entry under "nix" is not a numbered select line.
  EXPECT_EQ(platform::fake::TextAt(4, 9, 64), "    14  13  12  11  10  9   8   7   6   5   4   3   2   1   0 ▐▌");
  // The divider fills columns 66 and 67, between the last select level, which ends at 65, and A3,
  // which starts at 68.
  EXPECT_EQ(platform::fake::TextAt(66, 10, 2), "▐▌");
}

}  // namespace
}  // namespace ifctesttest
