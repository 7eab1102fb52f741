/*
 * Checks how the output images become pin levels, screen text and register writes. The level
 * readers work from the control image alone, while a setter changes one bit of it and sends the
 * whole byte to the control port. The fixture resets the fake and sets the port addresses but
 * assigns no image, so a test that depends on one sets it first.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "lptport/outputimages.h"
#include "lptport/portselect.h"
#include "platform/fake/fake.h"

namespace {

constexpr uint16_t kControl = 0x37A;

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

class LineLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::fake::Reset();
    lptport::DataPort = 0x378;
    lptport::StatusPort = 0x379;
    lptport::ControlPort = kControl;
  }
};

// The straight flag decides whether a set bit means high: 01h at bit 0 gives 1 with the flag and 0
// without it. A bit number outside 0 to 7 gives 2 whatever the flag says.
TEST_F(LineLevels, LineLevelFollowsBitAndStraightFlag) {
  struct Case {
    uint8_t value;
    uint8_t straight;
    int16_t bit;
    lptport::Level level;
  };
  const Case cases[] = {
      {0x01, 1, 0, 1}, {0x01, 0, 0, 0}, {0x80, 1, 7, 1}, {0x80, 0, 7, 0},
      {0xFE, 1, 0, 0}, {0xFE, 0, 0, 1}, {0x20, 1, 5, 1}, {0x20, 1, 4, 0},
      {0x01, 2, 0, 1},  // any non-zero flag is straight
      {0xFF, 1, 8, 2}, {0xFF, 0, 8, 2}, {0x00, 1, -1, 2}, {0x00, 0, -1, 2}, {0xFF, 1, 32767, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lptport::LineLevel(c.value, c.straight, c.bit), c.level)
        << "value " << int(c.value) << " flag " << int(c.straight) << " bit " << c.bit;
  }
}

// Strobe, Autofeed and Select-In are inverted, Init and IRQ enable are not. Image 05h has bits 0
// and 2 set, so Strobe is low and Init high; the clear bits 1, 3 and 4 leave Autofeed and
// Select-In high and IRQ enable low.
TEST_F(LineLevels, ControlReadersShowPinLevels) {
  struct Case {
    uint8_t image;
    lptport::Level strobe, autofeed, init, selectIn, irq;
  };
  const Case cases[] = {
      {0x00, 1, 1, 0, 1, 0},
      {0xFF, 0, 0, 1, 0, 1},
      {0x05, 0, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    lptport::ControlImage = c.image;
    EXPECT_EQ(lptport::StrobeState(), c.strobe) << int(c.image);
    EXPECT_EQ(lptport::AutofeedState(), c.autofeed) << int(c.image);
    EXPECT_EQ(lptport::InitState(), c.init) << int(c.image);
    EXPECT_EQ(lptport::SelectInState(), c.selectIn) << int(c.image);
    EXPECT_EQ(lptport::IrqEnableState(), c.irq) << int(c.image);
  }
  // The trace records reads as well as writes, so an empty one shows that the levels did not come
  // from the port.
  EXPECT_TRUE(platform::fake::Trace().empty());
}

TEST_F(LineLevels, WriteLevelAtShowsTwoCharacters) {
  struct Case {
    lptport::Level level;
    const char* text;
  };
  const Case cases[] = {{0, "lo"}, {1, "HI"}, {2, "ER"}};
  // A fresh row for each case keeps the cell after the level untouched, which lets the blank at
  // column 22 prove that only two characters were written.
  int16_t row = 3;
  for (const Case& c : cases) {
    lptport::WriteLevelAt(20, row, "INV ", c.level);
    EXPECT_EQ(platform::fake::TextAt(20, row, 3), std::string(c.text) + " ");
    EXPECT_EQ(platform::fake::AttrAt(20, row), 0x70);
    EXPECT_EQ(platform::fake::AttrAt(21, row), 0x70);
    EXPECT_EQ(platform::fake::AttrAt(22, row), 0x07);
    ++row;
  }
  // A keyword longer than four characters counts by its first four.
  lptport::WriteLevelAt(20, row, "HIGHER", 1);
  EXPECT_EQ(platform::fake::TextAt(20, row, 2), "HI");
  EXPECT_EQ(platform::fake::AttrAt(20, row), 0x0F);
}

// The flag is the wanted pin level, so a high Strobe clears bit 0 (FFh to FEh) while a high Init
// sets bit 2 (00h to 04h). Starting from all ones or all zeros shows that the other bits stay.
TEST_F(LineLevels, EverySetterWritesTheWholeImage) {
  struct Case {
    void (*setter)(uint8_t);
    const char* name;
    uint8_t flag;
    uint8_t before;
    uint8_t after;
  };
  const Case cases[] = {
      {lptport::SetStrobe, "Strobe", 1, 0xFF, 0xFE},   {lptport::SetStrobe, "Strobe", 0, 0x00, 0x01},
      {lptport::SetAutofeed, "Autofeed", 1, 0xFF, 0xFD}, {lptport::SetAutofeed, "Autofeed", 0, 0x00, 0x02},
      {lptport::SetInit, "Init", 1, 0x00, 0x04},       {lptport::SetInit, "Init", 0, 0xFF, 0xFB},
      {lptport::SetSelectIn, "SelectIn", 1, 0xFF, 0xF7}, {lptport::SetSelectIn, "SelectIn", 0, 0x00, 0x08},
      // Any non-zero flag asks for a high line.
      {lptport::SetStrobe, "Strobe", 0x80, 0x01, 0x00}, {lptport::SetInit, "Init", 0x80, 0x00, 0x04},
      // Unchanged lines are written all the same.
      {lptport::SetAutofeed, "Autofeed", 1, 0x05, 0x05}, {lptport::SetInit, "Init", 0, 0x00, 0x00},
  };
  for (const Case& c : cases) {
    // Without this the writes of earlier cases would still be in the trace, and the check for
    // exactly one write would fail.
    platform::fake::ClearTrace();
    lptport::ControlImage = c.before;
    c.setter(c.flag);
    EXPECT_EQ(lptport::ControlImage, c.after) << c.name << " " << int(c.flag);
    EXPECT_EQ(platform::fake::Writes(), (Writes{{kControl, c.after}})) << c.name << " " << int(c.flag);
  }
}

TEST_F(LineLevels, SettersInSequenceKeepTheOtherBits) {
  lptport::ControlImage = 0;
  lptport::SetInit(1);
  lptport::SetStrobe(0);
  lptport::SetAutofeed(1);
  EXPECT_EQ(lptport::ControlImage, 5);
  // Init high sets bit 2 (4), Strobe low adds bit 0 (5), and Autofeed high finds bit 1 already
  // clear, so 5 is written again.
  EXPECT_EQ(platform::fake::Writes(), (Writes{{kControl, 4}, {kControl, 5}, {kControl, 5}}));
}

TEST_F(LineLevels, ImagesGoToTheirOwnRegisters) {
  // The two images differ, so swapped ports or images would show in the trace.
  lptport::DataImage = 0xA5;
  lptport::ControlImage = 0x1F;
  lptport::WriteControlImage();
  lptport::WriteDataImage();
  EXPECT_EQ(platform::fake::Writes(), (Writes{{kControl, 0x1F}, {0x378, 0xA5}}));
}

}  // namespace
