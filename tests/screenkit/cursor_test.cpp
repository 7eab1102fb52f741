// The cursor shape, and keys read whole.
#include "screenkit/cursor.h"

#include <gtest/gtest.h>

#include "platform/fake/fake.h"
#include "platform/keyboard.h"
#include "platform/videobios.h"
#include "screenkit/keys.h"

namespace {

class CursorTest : public ::testing::Test {
 protected:
  // The order matters: the shape is set first and then saved, because RestoreCursor goes back to
  // what SaveCursor read.
  void SetUp() override {
    platform::fake::Reset();
    platform::SetCursorShape(11, 12);  // the shape the program starts with
    cursor::SaveCursor();
  }

  // Start and end line as one pair, so that a test compares both at once.
  static std::pair<int, int> Shape() {
    uint8_t start = 0;
    uint8_t end = 0;
    platform::fake::CursorShape(start, end);
    return {start, end};
  }
};

TEST_F(CursorTest, HideAndRestore) {
  cursor::HideCursor();
  EXPECT_EQ(Shape(), std::make_pair(0x0F, 0x00));
  EXPECT_TRUE(platform::fake::CursorHidden());
  cursor::RestoreCursor();
  EXPECT_EQ(Shape(), std::make_pair(11, 12));
  EXPECT_FALSE(platform::fake::CursorHidden());
  // Hiding twice must not take the hidden shape for the one to go back to; otherwise the cursor
  // would stay hidden after the restore.
  cursor::HideCursor();
  cursor::HideCursor();
  cursor::RestoreCursor();
  EXPECT_EQ(Shape(), std::make_pair(11, 12));
}

// The restore does not compare first: it sets the shape even when nothing has changed, which the
// count of calls shows.
TEST_F(CursorTest, RestoreWithoutHideSetsTheShapeAlreadyThere) {
  const size_t calls = platform::fake::CursorShapeCalls();
  cursor::RestoreCursor();
  EXPECT_EQ(platform::fake::CursorShapeCalls(), calls + 1);
  EXPECT_EQ(Shape(), std::make_pair(11, 12));
}

// ReadShape gives the present shape, 0 and 13, but hiding and restoring do not save it: the 11 and
// 12 from SetUp come back.
TEST_F(CursorTest, ShapeChangedLaterIsNotTakenUp) {
  platform::SetCursorShape(0, 13);
  uint8_t start = 0;
  uint8_t end = 0;
  cursor::ReadShape(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 13);
  cursor::HideCursor();
  cursor::RestoreCursor();
  EXPECT_EQ(Shape(), std::make_pair(11, 12));
}

TEST_F(CursorTest, SaveReadsTheShapeOnceAndSetsNothing) {
  const size_t calls = platform::fake::CursorShapeCalls();
  cursor::SaveCursor();
  EXPECT_EQ(platform::fake::CursorShapeCalls(), calls);
  EXPECT_EQ(Shape(), std::make_pair(11, 12));
}

// ---- keys ----

class KeyTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::fake::Reset(); }
};

// Two-step keys come back as the negative of their second code, Delete as -83. The character FFh
// has to be 255; read as a signed byte it would be -1 and look like a two-step key.
TEST_F(KeyTest, ReadKeyCodeGivesCharactersAndMinusTheSecondCode) {
  platform::fake::PushKey('a');
  platform::fake::PushExtended(platform::kKeyF10);
  platform::fake::PushKey(0xFF);
  platform::fake::PushExtended(platform::kKeyF1);
  platform::fake::PushKey(13);
  platform::fake::PushExtended(platform::kKeyDelete);
  EXPECT_EQ(screenkit::ReadKeyCode(), 'a');
  EXPECT_EQ(screenkit::ReadKeyCode(), screenkit::kKeyCodeF10);
  EXPECT_EQ(screenkit::ReadKeyCode(), 255);
  EXPECT_EQ(screenkit::ReadKeyCode(), screenkit::kKeyCodeF1);
  EXPECT_EQ(screenkit::ReadKeyCode(), 13);
  EXPECT_EQ(screenkit::ReadKeyCode(), -83);
  EXPECT_EQ(platform::fake::PendingKeys(), 0u);
}

// The key is due only at 5000 on the fake clock, so the wait has to let that time pass. The key
// must still be there for ReadKeyCode afterwards.
TEST_F(KeyTest, WaitForKeyWaitsAndLeavesTheKey) {
  platform::fake::PushKeyAt(5000, 'x');
  screenkit::WaitForKey();
  EXPECT_GE(platform::fake::Now(), 5000u);
  EXPECT_EQ(platform::fake::PendingKeys(), 1u);
  EXPECT_EQ(screenkit::ReadKeyCode(), 'x');
}

}  // namespace
