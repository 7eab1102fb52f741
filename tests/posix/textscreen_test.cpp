// The 80 x 25 cell model of every console (here over the array store).
#include "platform/cellarray.h"
#include "platform/textscreen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace ts = platform::textscreen;

// Both ends are included and columns count from 1, so RowText(10, 78, 80) gives three characters.
std::string RowText(int16_t row, int16_t from = 1, int16_t to = ts::kColumns) {
  std::string text;
  for (int16_t column = from; column <= to; ++column) text += static_cast<char>(ts::At(column, row).character);
  return text;
}

class TextScreen : public testing::Test {
 protected:
  // The screen is one state shared by the whole program, so cells, cursor and attribute would
  // otherwise carry over from test to test.
  void SetUp() override { ts::Reset(); }
};

// The b lands in column 80 and the cursor goes on to column 1 of row 4 at once, not only with the
// next character. The cell before the text keeps the starting attribute 07h.
TEST_F(TextScreen, WritesAtTheCursorInTheAttributeAndAdvances) {
  ts::Goto(79, 3);
  ts::SetAttribute(0x70);
  ts::Write("ab");
  EXPECT_EQ(ts::At(79, 3), (ts::Cell{'a', 0x70}));
  EXPECT_EQ(ts::At(80, 3), (ts::Cell{'b', 0x70}));
  EXPECT_EQ(ts::Column(), 1);
  EXPECT_EQ(ts::Row(), 4);
  EXPECT_EQ(ts::At(78, 3), (ts::Cell{' ', 0x07}));
}

TEST_F(TextScreen, WrapsAtColumn80IntoTheNextRow) {
  ts::Goto(78, 10);
  ts::Write("wxyz");
  EXPECT_EQ(RowText(10, 78, 80), "wxy");
  EXPECT_EQ(RowText(11, 1, 1), "z");
  EXPECT_EQ(ts::Column(), 2);
  EXPECT_EQ(ts::Row(), 11);
}

// The "!" in the last cell scrolls at once: row 2 becomes row 1, "top" is lost, and the "!" itself
// moves to row 24. The "." then goes to column 1 of the fresh row 25, whose other cells are blanks
// in 1Eh.
TEST_F(TextScreen, ScrollsUpPastTheLastCellAndBlanksRow25InTheAttribute) {
  ts::Goto(1, 1);
  ts::Write("top");
  ts::Goto(1, 2);
  ts::Write("second");
  ts::Goto(80, 25);
  ts::SetAttribute(0x1E);
  ts::Write("!.");
  EXPECT_EQ(RowText(1, 1, 6), "second");
  EXPECT_EQ(RowText(24, 80, 80), "!");
  EXPECT_EQ(ts::At(1, 25), (ts::Cell{'.', 0x1E}));
  EXPECT_EQ(ts::At(2, 25), (ts::Cell{' ', 0x1E}));
  EXPECT_EQ(ts::Row(), 25);
  EXPECT_EQ(ts::Column(), 2);
}

// From row 24 the line end only moves the cursor down; the second one, on row 25, moves the text
// up instead and the cursor stays in that row.
TEST_F(TextScreen, LineEndGoesToColumn1AndScrollsOnRow25) {
  ts::Goto(40, 24);
  ts::NewLine();
  EXPECT_EQ(ts::Column(), 1);
  EXPECT_EQ(ts::Row(), 25);
  ts::Write("last");
  ts::NewLine();
  EXPECT_EQ(ts::Row(), 25);
  EXPECT_EQ(RowText(24, 1, 4), "last");
  EXPECT_EQ(RowText(25, 1, 4), "    ");
}

TEST_F(TextScreen, PlacesOutsideTheScreenAreIgnored) {
  ts::Goto(5, 6);
  // One step beyond each of the four edges, and a place negative both ways. Goto must leave the
  // cursor at 5, 6, and At must give a default cell and not read outside the store.
  const int16_t outside[][2] = {{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-1, -1}};
  for (const auto& place : outside) {
    ts::Goto(place[0], place[1]);
    EXPECT_EQ(ts::Column(), 5);
    EXPECT_EQ(ts::Row(), 6);
    EXPECT_EQ(ts::At(place[0], place[1]), ts::Cell{});
  }
}

// The blanks take the attribute set just before, 70h, and not the 07h of a reset screen.
TEST_F(TextScreen, ClearBlanksInTheCurrentAttributeAndHomesTheCursor) {
  ts::Goto(10, 10);
  ts::Write("x");
  ts::SetAttribute(0x70);
  ts::Clear();
  EXPECT_EQ(ts::At(10, 10), (ts::Cell{' ', 0x70}));
  EXPECT_EQ(ts::At(80, 25), (ts::Cell{' ', 0x70}));
  EXPECT_EQ(ts::Column(), 1);
  EXPECT_EQ(ts::Row(), 1);
}

// A cell is its character and its attribute together: the same "HI" in 07h again changes nothing,
// in 0Fh it does.
TEST_F(TextScreen, ChangeCountMovesOnlyWhenACellChanges) {
  ts::Goto(1, 1);
  ts::Write("HI");
  const uint32_t changed = ts::ChangeCount();
  ts::Goto(1, 1);
  ts::Write("HI");
  EXPECT_EQ(ts::ChangeCount(), changed);
  ts::Goto(1, 1);
  ts::SetAttribute(0x0F);
  ts::Write("HI");
  EXPECT_NE(ts::ChangeCount(), changed);
}

// One meaning for all consoles of what the end keeps below: a glyph or a
// coloured background shows, the PC's blank characters in plain black don't.
TEST_F(TextScreen, RowsInUseEndAtTheLowestRowThatShowsSomething) {
  struct Case {
    const char* name;
    int16_t row;
    uint8_t character;
    uint8_t attribute;
    // 3 where the added cell does not count, because "above" stands in row 3; otherwise the row of
    // that cell.
    int16_t lastInUse;
  };
  // The background is in bits 4 to 6: 70h and 1Fh have one and show even as blanks. 0Fh has only a
  // foreground and 87h only the blink bit besides, so their blanks stay black.
  const Case cases[] = {
      {"a glyph", 7, 'x', 0x07, 7},
      {"a glyph in black on black", 7, 'x', 0x00, 7},
      {"an inverse blank bar", 24, ' ', 0x70, 24},
      {"a blank on blue", 25, ' ', 0x1F, 25},
      {"a blank in bright white", 9, ' ', 0x0F, 3},
      {"a blinking blank on black", 9, ' ', 0x87, 3},
      {"the zero character", 9, 0x00, 0x07, 3},
      {"the non-breaking blank FFh", 9, 0xFF, 0x0F, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ts::Reset();
    EXPECT_EQ(ts::LastRowInUse(), 0);
    ts::Goto(1, 3);
    ts::Write("above");
    ts::Goto(40, c.row);
    ts::SetAttribute(c.attribute);
    // The length is given as 1, since one of the cases is the zero character, which would end an
    // ordinary string before it began.
    const char character[] = {static_cast<char>(c.character)};
    ts::Write(lpt::TextView(character, 1));
    EXPECT_EQ(ts::LastRowInUse(), c.lastInUse);
  }
}

}  // namespace
