// The fixed screen and the three register panels: bytes, levels, bars,
// highlighted command letters and the port number.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/cellarray.h"
#include "platform/fake/fake.h"
#include "platform/textscreen.h"
#include "porttest/panels.h"
#include "porttest_fixture.h"
#include "tests/support/screens.h"

namespace porttesttest {
namespace {

using PorttestPanels = PortTest;

// The whole screen while the program waits for its first key, with the
// port's data 00h, control 00h and the status lines reading 78h.
const char* const kStartScreen = "porttest_start";

TEST_F(PorttestPanels, StartScreenStandsWhereItBelongs) {
  Run();
  screentest::ExpectFakeScreen(kStartScreen);
}

struct Cell {
  int column;
  int row;
  uint8_t attribute;
};

// Command letters bright inside their words, the letters beside them not;
// the title line inverse; nothing in the status panel bright.
const Cell kAttributes[] = {
    {5, 3, kBright},  {6, 3, kNormal},   {10, 3, kNormal}, {24, 3, kNormal}, {26, 11, kBright},
    {25, 11, kNormal}, {27, 11, kNormal}, {47, 11, kBright}, {46, 11, kNormal}, {48, 11, kNormal},
    {54, 11, kBright}, {55, 11, kNormal}, {60, 11, kBright}, {61, 11, kNormal}, {70, 11, kBright},
    {71, 11, kNormal}, {12, 1, kInverse}, {57, 1, kInverse}, {1, 1, kInverse},  {80, 24, kInverse},
    {2, 2, kBright},  {8, 2, kBright},   {8, 9, kBright},   {8, 16, kBright},  {49, 4, kNormal},
    {48, 19, kNormal}, {47, 18, kNormal}, {77, 23, kNormal}, {5, 22, kNormal},
};

TEST_F(PorttestPanels, AttributesOfLettersTitlesAndFrames) {
  Run();
  for (const Cell& c : kAttributes) {
    EXPECT_EQ(platform::fake::AttrAt(c.column, c.row), c.attribute) << c.column << "," << c.row;
  }
  for (int row = 17; row <= 20; ++row) {
    for (int column = 3; column <= 78; ++column) EXPECT_EQ(platform::fake::AttrAt(column, row), kNormal) << column << "," << row;
  }
}

struct DataCase {
  uint8_t data;
  const char* bytes;   // columns 5..20 of row 5
  const char* levels;  // columns 48..70 of row 5, D7 first
};

const DataCase kDataCases[] = {
    {0x00, "  0 $00 00000000", "lo lo lo lo lo lo lo lo"},
    {0xFF, "255 $FF 11111111", "HI HI HI HI HI HI HI HI"},
    {0xA5, "165 $A5 10100101", "HI lo HI lo lo HI lo HI"},
    {0x09, "  9 $09 00001001", "lo lo lo lo HI lo lo HI"},
};

TEST(PorttestDataPanel, ByteAndLevelsOfTheDataLines) {
  for (const DataCase& c : kDataCases) {
    StartFresh(c.data);
    RunPorttest();
    EXPECT_EQ(platform::fake::TextAt(5, 5, 16), c.bytes) << int{c.data};
    EXPECT_EQ(platform::fake::TextAt(48, 5, 23), c.levels) << int{c.data};
  }
}

struct ControlCase {
  uint8_t portControl;  // as the port reads at start
  const char* bytes;    // columns 5..20 of row 12
  const char* irq;      // columns 28..30
  const char* levels;   // columns 48..73: SLCTIN, Init, Autofeed, Strobe
};

const ControlCase kControlCases[] = {
    {0x00, "  0 $00 00000000", "No ", "HI     lo      HI       HI"},
    {0x1F, " 31 $1F 00011111", "Yes", "lo     HI      lo       lo"},
    {0xE5, "  5 $05 00000101", "No ", "HI     HI      HI       lo"},  // bits 7..5 dropped
    {0xFA, " 26 $1A 00011010", "Yes", "lo     lo      lo       HI"},
};

TEST(PorttestControlPanel, ByteInterruptTextAndLevelsOfTheControlLines) {
  for (const ControlCase& c : kControlCases) {
    StartFresh(0, c.portControl);
    RunPorttest();
    EXPECT_EQ(platform::fake::TextAt(5, 12, 16), c.bytes) << int{c.portControl};
    EXPECT_EQ(platform::fake::TextAt(28, 12, 3), c.irq) << int{c.portControl};
    EXPECT_EQ(platform::fake::TextAt(48, 12, 26), c.levels) << int{c.portControl};
  }
}

struct StatusCase {
  uint8_t status;
  const char* bytes;   // columns 5..20 of row 19
  const char* levels;  // columns 48..70: Busy, ACK, PE, SLCT, Err
};

// Busy and Err are shown inverted; ACK, PE and SLCT as the register reads
// them. Bits 2..0 never show.
const StatusCase kStatusCases[] = {
    {0x00, "  0 $00 00000000", "HI    lo  lo   lo    HI"},
    {0xFF, "248 $F8 11111000", "lo    HI  HI   HI    lo"},
    {0x07, "  0 $00 00000000", "HI    lo  lo   lo    HI"},
    {0x4B, " 72 $48 01001000", "HI    HI  lo   lo    lo"},
    {0xB0, "176 $B0 10110000", "lo    lo  HI   HI    HI"},
};

TEST(PorttestStatusPanel, ByteAndLevelsOfTheStatusLines) {
  for (const StatusCase& c : kStatusCases) {
    StartFresh(0, 0, c.status);
    RunPorttest();
    EXPECT_EQ(porttest::StatusImage, c.status & 0xF8) << int{c.status};
    EXPECT_EQ(platform::fake::TextAt(5, 19, 16), c.bytes) << int{c.status};
    EXPECT_EQ(platform::fake::TextAt(48, 19, 23), c.levels) << int{c.status};
    // Busy and Err carry bars; the levels follow the bytes, nothing else.
    EXPECT_EQ(platform::fake::TextAt(47, 17, 24), "____                 ___") << int{c.status};
  }
}

// The toggles and the entry decide by these texts, so they must match the
// bits exactly, bit numbers outside the byte included.
TEST(PorttestLevelText, StraightAndInvertedBitsAndBitsOutsideTheByte) {
  EXPECT_EQ(porttest::LevelText(0x01, 1, 0), lpt::TextView("HI"));
  EXPECT_EQ(porttest::LevelText(0x01, 0, 0), lpt::TextView("lo"));
  EXPECT_EQ(porttest::LevelText(0x80, 1, 7), lpt::TextView("HI"));
  EXPECT_EQ(porttest::LevelText(0x7F, 1, 7), lpt::TextView("lo"));
  EXPECT_EQ(porttest::LevelText(0x7F, 0, 7), lpt::TextView("HI"));
  EXPECT_EQ(porttest::LevelText(0xFF, 1, 8), lpt::TextView("Er"));
  EXPECT_EQ(porttest::LevelText(0xFF, 0, -1), lpt::TextView("Er"));
}

TEST(PorttestPortLine, ThirdPortShowsInRowThreeAndBottomRight) {
  platform::fake::Reset();
  platform::fake::SetBiosPorts(3, 0x378, 0x278, 0x3BC);
  platform::fake::PushText("\r");  // the offered port: the last listed
  RunPorttest();
  EXPECT_EQ(platform::fake::TextAt(5, 3, 21), "Datenbyteinhalt LPT3:");
  EXPECT_EQ(platform::fake::TextAt(72, 23, 6), " LPT 3");
  EXPECT_EQ(platform::fake::TextAt(78, 23, 1), " ");
}

// The terminal sends only changed cells, so a redraw of unchanged lines
// must change no cell; a changed line must show.
TEST_F(PorttestPanels, StatusRedrawOfUnchangedLinesChangesNoCell) {
  Run();
  const uint32_t before = platform::textscreen::ChangeCount();
  for (int i = 0; i < 3; ++i) porttest::DrawStatusPanel();
  EXPECT_EQ(platform::textscreen::ChangeCount(), before);
  platform::fake::SetPortValue(kStatus, 0x70);
  porttest::DrawStatusPanel();
  EXPECT_GT(platform::textscreen::ChangeCount(), before);
  EXPECT_EQ(platform::fake::TextAt(69, 19, 2), "HI");
}

}  // namespace
}  // namespace porttesttest
