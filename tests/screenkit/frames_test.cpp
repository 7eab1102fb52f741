// Frames of box-drawing characters, and the tone.
#include "screenkit/frames.h"
#include "screenkit/tone.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/fake/fake.h"

namespace {

using screenkit::DrawFrame;

// Draws frames and sounds tones on the fake platform, then reads back what reached it: cell text,
// attributes, cursor, bell count, tones and virtual time. That state is global and outlives a
// test, so the fixture resets it before each test, and tests that draw several frames reset it
// again in between. Expected frames are either spelled out as text or, for the corner cases, taken
// from a second drawing with well-formed corners.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::fake::Reset(); }
};

// The screen after drawing one frame on a fresh one.
std::string FrameScreen(int16_t left, int16_t top, int16_t right, int16_t bottom, uint8_t kind = 0) {
  // Without the reset, an earlier frame would stay in the returned text and spoil comparisons
  // between calls.
  platform::fake::Reset();
  DrawFrame(left, top, right, bottom, "HIGH", kind);
  return platform::fake::ScreenText();
}

TEST_F(FrameTest, DrawsOnlyTheBorderInTheKeywordsAttribute) {
  // The hashes cover columns 3 to 10 of rows 2 to 6, more than the frame takes, so any cell it
  // wrongly blanks shows, inside or outside the border.
  for (int16_t row = 2; row <= 6; ++row) {
    platform::GotoXY(3, row);
    platform::WriteChars("########");
  }
  platform::SetTextAttr(0x07);
  DrawFrame(3, 2, 8, 5, "INV ", 0);
  // Seven columns are read from column 3: six of the frame and column 9, which must keep its hash.
  EXPECT_EQ(platform::fake::TextAt(3, 2, 7), "┌────┐#");
  EXPECT_EQ(platform::fake::TextAt(3, 3, 7), "│####│#");
  EXPECT_EQ(platform::fake::TextAt(3, 4, 7), "│####│#");
  EXPECT_EQ(platform::fake::TextAt(3, 5, 7), "└────┘#");
  EXPECT_EQ(platform::fake::TextAt(3, 6, 7), "#######");
  EXPECT_EQ(platform::fake::AttrAt(3, 2), 0x70);
  EXPECT_EQ(platform::fake::AttrAt(8, 5), 0x70);
  // An inside cell keeps its old attribute as well as its character.
  EXPECT_EQ(platform::fake::AttrAt(4, 3), 0x07);
  EXPECT_EQ(platform::fake::CurrentAttr(), 0x07);
  // The cursor rests on the bottom right corner, not behind it.
  EXPECT_EQ(platform::fake::CursorColumn(), 8);
  EXPECT_EQ(platform::fake::CursorRow(), 5);
}

TEST_F(FrameTest, KindOneDrawsDoubleLinesAnyOtherSingle) {
  DrawFrame(1, 1, 4, 3, "HIGH", screenkit::kDoubleLines);
  EXPECT_EQ(platform::fake::TextAt(1, 1, 4), "╔══╗");
  EXPECT_EQ(platform::fake::TextAt(1, 2, 4), "║  ║");
  EXPECT_EQ(platform::fake::TextAt(1, 3, 4), "╚══╝");
  for (const uint8_t kind : {0, 2, 255}) {
    // The screen text joins 25 rows with 24 line ends and drops trailing blanks: two line ends
    // stand inside the frame, 22 follow it.
    EXPECT_EQ(FrameScreen(1, 1, 4, 3, kind), "┌──┐\n│  │\n└──┘" + std::string(22, '\n')) << int{kind};
  }
}

struct Corners {
  int16_t left, top, right, bottom;
};

class FrameCornerTest : public FrameTest, public ::testing::WithParamInterface<std::pair<Corners, Corners>> {};

// Corners off the screen or in the wrong order draw the frame that the
// ordered, clamped corners give.
TEST_P(FrameCornerTest, DrawsTheSameAsTheOrderedCorners) {
  const auto [given, same] = GetParam();
  const std::string expected = FrameScreen(same.left, same.top, same.right, same.bottom);
  EXPECT_EQ(FrameScreen(given.left, given.top, given.right, given.bottom), expected);
  // Corrected corners are silent, unlike the corrected widths of the number field.
  EXPECT_EQ(platform::fake::BellCount(), 0u);
}

// Rows are limited to 24, not 25. For (0, 30) and (90, 2) the columns become 1 and 80, and the
// rows 24 and 2 are then taken in order, which gives (1, 2) to (80, 24).
INSTANTIATE_TEST_SUITE_P(
    Corners, FrameCornerTest,
    ::testing::Values(std::pair{Corners{10, 8, 2, 3}, Corners{2, 3, 10, 8}}, std::pair{Corners{10, 3, 2, 8}, Corners{2, 3, 10, 8}},
                      std::pair{Corners{2, 8, 10, 3}, Corners{2, 3, 10, 8}},
                      std::pair{Corners{0, 30, 90, 2}, Corners{1, 2, 80, 24}},
                      std::pair{Corners{-5, -5, 200, 0}, Corners{1, 1, 80, 1}},
                      std::pair{Corners{5, 3, 9, 30}, Corners{5, 3, 9, 24}}));

TEST_F(FrameTest, ClampedCornersLandOnTheScreenEdges) {
  DrawFrame(0, 30, 90, 2, "HIGH", 0);
  EXPECT_EQ(platform::fake::TextAt(1, 2, 1), "┌");
  EXPECT_EQ(platform::fake::TextAt(80, 2, 1), "┐");
  EXPECT_EQ(platform::fake::TextAt(1, 24, 1), "└");
  EXPECT_EQ(platform::fake::TextAt(80, 24, 1), "┘");
  EXPECT_EQ(platform::fake::RowText(25), std::string(80, ' '));
}

TEST_F(FrameTest, NarrowFramesShowTheCornersWrittenLast) {
  DrawFrame(5, 2, 5, 5, "HIGH", 0);  // one column
  // Left and right corners share a cell here, and the right one must win.
  EXPECT_EQ(platform::fake::TextAt(5, 2, 1) + platform::fake::TextAt(5, 3, 1) + platform::fake::TextAt(5, 4, 1) + platform::fake::TextAt(5, 5, 1), "┐││┘");

  platform::fake::Reset();
  DrawFrame(5, 7, 9, 7, "HIGH", 0);  // one row
  // Top and bottom share the row, so the bottom line stays. Reading from column 4 to 10 also shows
  // a blank on either side.
  EXPECT_EQ(platform::fake::TextAt(4, 7, 7), " └───┘ ");
  EXPECT_EQ(platform::fake::RowText(6), std::string(80, ' '));
  EXPECT_EQ(platform::fake::RowText(8), std::string(80, ' '));

  platform::fake::Reset();
  DrawFrame(5, 2, 6, 4, "HIGH", 1);  // two columns: the corners touch
  EXPECT_EQ(platform::fake::TextAt(5, 2, 2), "╔╗");
  EXPECT_EQ(platform::fake::TextAt(5, 3, 2), "║║");
  EXPECT_EQ(platform::fake::TextAt(5, 4, 2), "╚╝");

  platform::fake::Reset();
  DrawFrame(3, 3, 3, 3, "HIGH", 0);  // one cell
  EXPECT_EQ(platform::fake::TextAt(3, 3, 1), "┘");
}

TEST_F(FrameTest, UnknownKeywordDrawsInLowWithoutTheBell) {
  platform::SetTextAttr(0x0F);
  // The cursor is parked on row 10, so a line end like the one WriteAt makes for an unknown
  // keyword would lead to row 11.
  platform::GotoXY(40, 10);
  DrawFrame(2, 2, 5, 4, "high", 0);
  EXPECT_EQ(platform::fake::BellCount(), 0u);
  // LOW drops the intensity bit of the current attribute, 0x0F to 0x07; plain text would have kept
  // 0x0F.
  EXPECT_EQ(platform::fake::AttrAt(2, 2), 0x07);
  EXPECT_EQ(platform::fake::AttrAt(5, 4), 0x07);
  EXPECT_EQ(platform::fake::CurrentAttr(), 0x0F);
  EXPECT_EQ(platform::fake::RowText(11), std::string(80, ' '));
}

TEST_F(FrameTest, KeywordCountsByItsFirstFourCharacters) {
  DrawFrame(2, 2, 5, 4, "HIGHER", 0);
  EXPECT_EQ(platform::fake::AttrAt(2, 2), 0x0F);
}

// ---- tone ----

TEST_F(FrameTest, BeepSoundsForTheDurationThenStops) {
  // Beep takes milliseconds and the clock counts microseconds, so 100 becomes 100000.
  const uint64_t start = platform::fake::Now();
  screenkit::Beep(2000, 100);
  ASSERT_EQ(platform::fake::Tones().size(), 1u);
  EXPECT_EQ(platform::fake::Tones()[0].frequencyHz, 2000);
  EXPECT_EQ(platform::fake::Tones()[0].startMicros, start);
  EXPECT_EQ(platform::fake::Tones()[0].endMicros, start + 100000);
  EXPECT_EQ(platform::fake::Now(), start + 100000);
}

TEST_F(FrameTest, BeepBelow19HzOnlyWaits) {
  screenkit::Beep(18, 50);
  EXPECT_TRUE(platform::fake::Tones().empty());
  // The clock reads 0 after a reset, so the silent 50 ms end at 50000 and the 10 ms tone that
  // follows ends at 60000.
  EXPECT_EQ(platform::fake::Now(), 50000u);
  screenkit::Beep(19, 10);
  ASSERT_EQ(platform::fake::Tones().size(), 1u);
  EXPECT_EQ(platform::fake::Tones()[0].frequencyHz, 19);
  EXPECT_EQ(platform::fake::Tones()[0].endMicros, 60000u);
}

}  // namespace
