// The screen's frame, the control panel and the input panel.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ifctest/io_panels.h"
#include "ifctest_fixture.h"
#include "lptport/outputimages.h"
#include "platform/fake/fake.h"
#include "tests/support/screens.h"

namespace ifctesttest {
namespace {

struct ControlCase {
  uint8_t control;
  const char* byte;  // row 15 from column 3
  const char* levels[5];
};

const ControlCase kControlCases[] = {
    {0x00, "$00 00000000", {"HI", "HI", "lo", "HI", "lo"}},
    {0x10, "$10 00010000", {"HI", "HI", "lo", "HI", "HI"}},
    {0x0F, "$0F 00001111", {"lo", "lo", "HI", "lo", "lo"}},
};

// Strobe, Autofeed, Init, SLCTIN, IRQenable.
constexpr int kLevelColumns[5] = {20, 34, 45, 59, 73};

TEST(ControlPanel, ByteAndLineLevels) {
  for (const ControlCase& c : kControlCases) {
    platform::fake::Reset();
    lptport::ControlImage = c.control;
    platform::fake::Run(ifctest::DrawControlPanel);
    EXPECT_EQ(platform::fake::TextAt(3, 14, 11), "Controlbyte");
    EXPECT_EQ(platform::fake::TextAt(3, 15, 12), c.byte);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(platform::fake::TextAt(kLevelColumns[i], 15, 2), c.levels[i]) << "control " << int(c.control) << " line " << i;
    }
  }
}

TEST(ControlPanel, NamesWithBrightCommandLettersAndBarsOverInvertedLines) {
  platform::fake::Reset();
  platform::fake::Run(ifctest::DrawControlPanel);
  EXPECT_EQ(platform::fake::TextAt(18, 13, 45), "______       ________                  ______");
  EXPECT_EQ(platform::fake::TextAt(18, 14, 61), "Strobe       Autofeed     Init         SLCTIN       IRQenable");
  for (int column = 18; column <= 78; ++column) {
    const bool letter = column == 18 || column == 31 || column == 44 || column == 58 || column == 71;
    EXPECT_EQ(platform::fake::AttrAt(column, 14), letter ? kBright : kNormal) << "column " << column;
  }
}

using InputPanel = IfcTest;

TEST_F(InputPanel, HighHalfFirstThenLowHalfAfterSelectInGoesLow) {
  AnswerBySelectIn(0xA8, 0x58);
  Run();  // start-up only: Select-In high
  EXPECT_EQ(platform::fake::TextAt(41, 19, 36), "Byte input   D7 D6 D5 D4 D3 D2 D1 D0");
  EXPECT_EQ(platform::fake::TextAt(41, 20, 36), "$50 0101     lo HI lo HI lo lo lo lo");
  EXPECT_EQ(platform::fake::TextAt(25, 19, 5), "ERROR");
  EXPECT_EQ(platform::fake::TextAt(27, 20, 2), "HI");
  EXPECT_EQ(ifctest::InputHigh, 0x50);
  EXPECT_EQ(ifctest::InputLow, 0x00);

  StartFresh();
  AnswerBySelectIn(0xA8, 0x58);
  platform::fake::PushText("L");
  Run();
  EXPECT_EQ(platform::fake::TextAt(41, 20, 36), "$5A 01011010 lo HI lo HI HI lo HI lo");
  EXPECT_EQ(platform::fake::TextAt(27, 20, 2), "HI");
  EXPECT_EQ(ifctest::InputByte, 0x5A);
}

TEST_F(InputPanel, ErrorLevelFollowsStatusBit3) {
  platform::fake::SetPortValue(kStatus, 0xF7);
  Run();
  EXPECT_EQ(platform::fake::TextAt(27, 20, 2), "lo");
}

// After the help page only the half read in that draw has its digits; the
// byte keeps what was read before.
TEST(InputPanelAfterHelp, HalfNotReadIsBlank) {
  const std::pair<const char*, const char*> kCases[] = {{"", "$50 0101    "}, {"L", "$5A     1010"}};
  for (const auto& [keys, expected] : kCases) {
    StartFresh();
    AnswerBySelectIn(0xA8, 0x58);
    platform::fake::PushText(keys);
    platform::fake::PushExtended(platform::kKeyF1);
    platform::fake::PushKey(platform::kKeyEsc);
    RunIfctest();
    EXPECT_EQ(platform::fake::TextAt(41, 20, 12), expected) << keys;
  }
}

// What the program shows right after its start-up: frames, titles, panels
// and key hints, with the board's state unknown.
const char* const kStartScreen = "ifctest_start";

TEST_F(IfcTest, StartScreen) {
  Run();  // status reads FFh: no board
  screentest::ExpectFakeScreen(kStartScreen);
  EXPECT_EQ(platform::fake::AttrAt(12, 1), kInverse);   // title on the inverse outer frame
  EXPECT_EQ(platform::fake::AttrAt(8, 2), kBright);     // panel titles bright
  EXPECT_EQ(platform::fake::AttrAt(5, 22), kNormal);
}

// The port chosen is named in the frame's corner and in the data heading.
TEST(PortNumberShown, SecondOfTwoPorts) {
  platform::fake::Reset();
  platform::fake::SetBiosPorts(2, 0x378, 0x278);
  platform::fake::PushText("2\r");
  RunIfctest();
  EXPECT_EQ(platform::fake::TextAt(72, 23, 7), " LPT 2─");
  EXPECT_EQ(platform::fake::TextAt(4, 3, 21), "Datenbyteinhalt LPT2:");
  EXPECT_EQ(platform::fake::Writes().back(), (std::pair<uint16_t, uint8_t>{0x278, 0}));
}

}  // namespace
}  // namespace ifctesttest
