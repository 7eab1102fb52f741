// Positioned text, the number field and the panel conversions, on the cell
// model of the fake console.
#include "screenkit/textout.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/fake/fake.h"

namespace {

using screenkit::WriteAt;
using screenkit::WriteNumAt;

// Exercises positioned text, the number field built for the same screen, and the conversions that
// return a length-counted text. The screen tests write through WriteAt or WriteNumAt and then
// compare cells, attributes, cursor and bell count in the fake console, which the fixture resets
// before each test. Many first fill the target with hashes, so that both missing padding and
// writing past the field become visible. The conversion tests touch no screen and go through Str,
// which copies by the stored length.
std::string Str(const lpt::Text& text) { return std::string(text.chars, text.length); }

class TextOutTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::fake::Reset(); }
};

TEST_F(TextOutTest, WriteAtPadsToWidthAndLeavesCursorAndAttribute) {
  WriteAt(10, 5, "HIGH", "abc", 6);
  // The eight columns start one before the text: a blank, "abc", three columns of padding, and
  // column 16 behind the field.
  EXPECT_EQ(platform::fake::TextAt(9, 5, 8), " abc    ");
  // The padding carries the keyword's attribute too, so an inverse field would show as one
  // unbroken bar.
  for (int column = 10; column < 16; ++column) EXPECT_EQ(platform::fake::AttrAt(column, 5), 0x0F) << column;
  EXPECT_EQ(platform::fake::AttrAt(16, 5), 0x07);
  // The cursor returns to the start of the text instead of staying behind it.
  EXPECT_EQ(platform::fake::CursorColumn(), 10);
  EXPECT_EQ(platform::fake::CursorRow(), 5);
  EXPECT_EQ(platform::fake::CurrentAttr(), 0x07);
  EXPECT_EQ(platform::fake::BellCount(), 0u);
}

TEST_F(TextOutTest, WriteAtNeverCutsALongerText) {
  // The width is a minimum: five characters in a width of 2 all appear.
  WriteAt(1, 2, "LOW ", "abcde", 2);
  EXPECT_EQ(platform::fake::TextAt(1, 2, 6), "abcde ");
}

TEST_F(TextOutTest, WriteAtWithEmptyTextStillPlacesTheCursor) {
  WriteAt(33, 7, "LOW ", "", 0);
  EXPECT_EQ(platform::fake::RowText(7), std::string(80, ' '));
  EXPECT_EQ(platform::fake::CursorColumn(), 33);
  EXPECT_EQ(platform::fake::CursorRow(), 7);
}

// What stands in `length` cells from (column, row) on, row after row.
std::string FieldText(int column, int row, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) {
    out += static_cast<char>(platform::fake::CharAt(column, row));
    if (++column > 80) {
      column = 1;
      ++row;
    }
  }
  return out;
}

void FillRows(int rows, char ch) {
  const std::string line(80, ch);
  for (int row = 1; row <= rows; ++row) {
    platform::GotoXY(1, static_cast<int16_t>(row));
    platform::WriteChars(lpt::TextView(line.c_str(), 80));
  }
}

TEST_F(TextOutTest, WriteAtPadsAtMostTo255Columns) {
  FillRows(4, '#');
  WriteAt(1, 1, "LOW ", "x", 300);
  // The "x" and 254 blanks make 255 columns, and the 256th cell keeps its hash. That cell is
  // column 16 of row 4, which is why four rows are filled.
  EXPECT_EQ(FieldText(1, 1, 256), "x" + std::string(254, ' ') + "#");
}

// One keyword applied while `before` is the current attribute. For unknown keywords `written`
// equals `before`, as the text then goes out unchanged.
struct KeywordCase {
  const char* keyword;
  uint8_t before;
  uint8_t written;  // attribute of the written text
  bool known;
};

class KeywordTest : public TextOutTest, public ::testing::WithParamInterface<KeywordCase> {};

// Only the first four characters count, compared exactly.
TEST_P(KeywordTest, AppliesOrComplains) {
  const KeywordCase c = GetParam();
  platform::SetTextAttr(c.before);
  // An unknown keyword ends the line at the cursor. From row 3 that only moves to row 4; from row
  // 25 it would scroll the screen.
  platform::GotoXY(70, 3);
  const lpt::TextView keyword(c.keyword, static_cast<uint16_t>(std::char_traits<char>::length(c.keyword)));
  WriteAt(5, 10, keyword, "ab", 0);
  EXPECT_EQ(platform::fake::TextAt(5, 10, 2), "ab");
  EXPECT_EQ(platform::fake::AttrAt(5, 10), c.written);
  EXPECT_EQ(platform::fake::AttrAt(6, 10), c.written);
  EXPECT_EQ(platform::fake::CurrentAttr(), c.before);
  EXPECT_EQ(platform::fake::BellCount(), c.known ? 0u : 1u);
  // IsAttrKeyword has to agree with what WriteAt accepts without the bell.
  EXPECT_EQ(screenkit::IsAttrKeyword(keyword), c.known);
}

// LOW clears bit 0x08 and HIGH sets it, keeping the other bits: 0x1E becomes 0x16 and 0x70 becomes
// 0x78. INV gives 0x70 whatever stood before. The trailing blank belongs to the keyword, so "LOW"
// with three characters is unknown.
INSTANTIATE_TEST_SUITE_P(
    Keywords, KeywordTest,
    ::testing::Values(KeywordCase{"LOW ", 0x0F, 0x07, true}, KeywordCase{"LOW ", 0x1E, 0x16, true},
                      KeywordCase{"HIGH", 0x07, 0x0F, true}, KeywordCase{"HIGH", 0x70, 0x78, true},
                      KeywordCase{"INV ", 0x0F, 0x70, true}, KeywordCase{"INV ", 0x8C, 0x70, true},
                      KeywordCase{"HIGHLIGHT", 0x07, 0x0F, true}, KeywordCase{"LOW", 0x0F, 0x0F, false},
                      KeywordCase{"high", 0x07, 0x07, false}, KeywordCase{"INV", 0x0F, 0x0F, false},
                      KeywordCase{"Inv ", 0x07, 0x07, false}, KeywordCase{"", 0x0F, 0x0F, false},
                      KeywordCase{" LOW", 0x07, 0x07, false}));

TEST_F(TextOutTest, UnknownKeywordEndsTheLineWhereTheCursorIs) {
  platform::GotoXY(70, 3);
  WriteAt(5, 10, "bad ", "xy", 0);
  // The line end moved the cursor to (1, 4); nothing was written there.
  EXPECT_EQ(platform::fake::RowText(4), std::string(80, ' '));
  // The line end comes before the positioning, so the text still lands in its own place.
  EXPECT_EQ(platform::fake::TextAt(5, 10, 2), "xy");
  EXPECT_EQ(platform::fake::CursorColumn(), 5);
  EXPECT_EQ(platform::fake::CursorRow(), 10);
}

TEST_F(TextOutTest, UnknownKeywordOnRow25ScrollsTheScreen) {
  WriteAt(1, 2, "LOW ", "top", 0);
  platform::GotoXY(1, 25);
  WriteAt(1, 10, "?", "new", 0);
  // The line end on row 25 moves everything up by one, taking "top" from row 2 to row 1. The new
  // text is placed after the scroll and so stands on row 10; written before it, it would have
  // ended on row 9.
  EXPECT_EQ(platform::fake::TextAt(1, 1, 3), "top");
  EXPECT_EQ(platform::fake::TextAt(1, 10, 3), "new");
}

TEST_F(TextOutTest, PlaceOffTheScreenWritesAtTheCursor) {
  platform::GotoXY(20, 6);
  // Column 81 does not exist, so the cursor stays at (20, 6) and the text goes there. It also ends
  // behind the text, at column 23, where a valid place would have brought it back to the start.
  WriteAt(81, 6, "HIGH", "off", 0);
  EXPECT_EQ(platform::fake::TextAt(20, 6, 3), "off");
  EXPECT_EQ(platform::fake::CursorColumn(), 23);
  EXPECT_EQ(platform::fake::CursorRow(), 6);
}

TEST_F(TextOutTest, TextWrapsPastColumn80) {
  WriteAt(79, 3, "LOW ", "abcd", 0);
  EXPECT_EQ(platform::fake::TextAt(79, 3, 2), "ab");
  EXPECT_EQ(platform::fake::TextAt(1, 4, 2), "cd");
}

// ---- the number field ----

struct NumCase {
  int16_t width;
  int16_t decimals;
  double value;
  const char* shows;  // the field's w columns
};

class NumberFieldTest : public TextOutTest, public ::testing::WithParamInterface<NumCase> {};

TEST_P(NumberFieldTest, ShowsTheValueOrTheOverflowText) {
  const NumCase c = GetParam();
  // What a longer field left there must be covered.
  const std::string fill(static_cast<size_t>(c.width) + 1, '#');
  // The fill is one column longer than the field; its last hash marks the first column the field
  // must leave alone.
  WriteAt(3, 4, "LOW ", lpt::TextView(fill.c_str(), static_cast<uint16_t>(fill.size())), 0);
  WriteNumAt(3, 4, "LOW ", c.value, c.width, c.decimals);
  const std::string shows = c.shows;
  EXPECT_EQ(platform::fake::TextAt(3, 4, static_cast<int>(shows.size())), shows);
  // Guards the table itself: an expected text of the wrong length would leave columns unchecked.
  EXPECT_EQ(static_cast<int>(shows.size()), c.width);
  EXPECT_EQ(platform::fake::CharAt(3 + c.width, 4), '#');
  EXPECT_EQ(platform::fake::BellCount(), 0u);
}

// The sign stands in the first column and the digits are right-aligned: -42 in width 6 gives "-
// 42". A value that does not fit shows "> " or "<-" and then the largest value cut to the
// remaining columns: for width 8 with 2 decimals that is 9999.99, shown as "> 9999.9". The zero
// before the point is dropped when there is no room, as in " .50".
INSTANTIATE_TEST_SUITE_P(
    Examples, NumberFieldTest,
    ::testing::Values(NumCase{2, 0, 3, " 3"}, NumCase{2, 0, -7, "-7"}, NumCase{2, 0, 12, "> "},
                      NumCase{2, 0, -12, "<-"}, NumCase{5, 0, 127, "  127"}, NumCase{6, 0, 100000, "> 9999"},
                      NumCase{6, 0, -42, "-   42"}, NumCase{8, 2, 3.14159, "    3.14"},
                      NumCase{8, 2, -3.14159, "-   3.14"}, NumCase{8, 2, 12345.6, "> 9999.9"},
                      NumCase{6, 1, 2.25, "   2.3"}, NumCase{4, 2, 0.5, " .50"}, NumCase{4, 2, -0.5, "-.50"}));

// The limit is tested on the unrounded value, so 999.4 overflows width 4. The sign follows the
// value and not the shown digits: -0.4 gives "-   0", but -0.0 has no sign. The literal
// 9007199254740993 has no double of its own and is already ...992 when passed. 1e20 has 21 digits
// and with the sign column needs width 22. Not-a-number takes the positive overflow text.
INSTANTIATE_TEST_SUITE_P(
    Limits, NumberFieldTest,
    ::testing::Values(
        // The largest value fits; the next one does not, nor does anything
        // between them that would round down to it.
        NumCase{4, 0, 999, " 999"}, NumCase{4, 0, 1000, "> 99"}, NumCase{4, 0, 999.4, "> 99"},
        NumCase{4, 0, -999, "-999"}, NumCase{4, 0, -1000, "<-99"}, NumCase{4, 2, 0.99, " .99"},
        NumCase{4, 2, 0.991, "> .9"}, NumCase{4, 2, -0.991, "<-.9"}, NumCase{5, 2, 9.99, " 9.99"},
        NumCase{5, 2, 9.994, "> 9.9"}, NumCase{3, 0, 0, "  0"}, NumCase{3, 0, -0.0, "  0"},
        NumCase{6, 2, 0, "  0.00"}, NumCase{7, 3, 0.004, "  0.004"}, NumCase{7, 3, 0.0004, "  0.000"},
        // Rounding: halves away from zero, below a half cut, and the carry
        // may reach a new digit.
        NumCase{6, 1, -2.25, "-  2.3"}, NumCase{6, 1, 2.24999, "   2.2"}, NumCase{6, 1, 9.96, "  10.0"},
        NumCase{5, 0, 99.5, "  100"}, NumCase{5, 0, 0.5, "    1"}, NumCase{5, 0, 0.49, "    0"},
        NumCase{5, 0, -0.4, "-   0"},
        // Decimals written as decimals: their binary values lie just below
        // the half.
        NumCase{6, 1, 0.15, "   0.2"}, NumCase{6, 2, 0.015, "  0.02"}, NumCase{7, 2, 1.005, "   1.01"},
        NumCase{7, 2, 2.675, "   2.68"}, NumCase{7, 2, 0.105, "   0.11"},
        // Whole numbers as the programs pass them, and larger ones.
        NumCase{6, 0, 32767, " 32767"}, NumCase{7, 0, -32768, "- 32768"}, NumCase{12, 0, 4294967296.0, "  4294967296"},
        NumCase{21, 0, 9007199254740993.0, "     9007199254740992"},
        NumCase{22, 0, 1e20, " 100000000000000000000"}, NumCase{21, 0, 1e20, "> 9999999999999999999"},
        // Not a number and the infinities never fit.
        NumCase{4, 0, __builtin_inf(), "> 99"}, NumCase{4, 0, -__builtin_inf(), "<-99"},
        NumCase{4, 0, __builtin_nan(""), "> 99"}, NumCase{6, 1, 1e-320, "   0.0"}));

TEST_F(TextOutTest, NumberFieldPutsTheCursorAfterTheSignOrTheOverflowText) {
  WriteNumAt(10, 8, "LOW ", 42, 5, 0);
  // The sign column is 10, so the cursor stands at 11, before the right-aligned digits. After an
  // overflow it stands behind the whole field, 10 + 5 = 15.
  EXPECT_EQ(platform::fake::CursorColumn(), 11);
  EXPECT_EQ(platform::fake::CursorRow(), 8);
  WriteNumAt(10, 8, "LOW ", 123456, 5, 0);
  EXPECT_EQ(platform::fake::CursorColumn(), 15);
}

TEST_F(TextOutTest, NumberFieldWritesInTheKeywordAndRestoresTheAttribute) {
  platform::SetTextAttr(0x0F);
  WriteNumAt(1, 1, "INV ", -5, 3, 0);
  // The blank between sign and digit has the attribute as well, while column 4 is left alone.
  for (int column = 1; column <= 3; ++column) EXPECT_EQ(platform::fake::AttrAt(column, 1), 0x70);
  EXPECT_EQ(platform::fake::AttrAt(4, 1), 0x07);
  EXPECT_EQ(platform::fake::CurrentAttr(), 0x0F);
}

struct WidthCase {
  int16_t width;
  int16_t decimals;
  double value;
  const char* shows;
  size_t bells;
};

class NumberWidthTest : public TextOutTest, public ::testing::WithParamInterface<WidthCase> {};

// A field narrower than its decimals allow is widened, with a bell for each
// of the two corrections.
TEST_P(NumberWidthTest, CorrectsTheWidthWithTheBell) {
  const WidthCase c = GetParam();
  WriteAt(1, 1, "LOW ", "########", 0);
  WriteNumAt(1, 1, "LOW ", c.value, c.width, c.decimals);
  const std::string shows = c.shows;
  // One column more than the field is read, so a field widened too far would cover the hash.
  EXPECT_EQ(platform::fake::TextAt(1, 1, static_cast<int>(shows.size()) + 1), shows + "#");
  EXPECT_EQ(platform::fake::BellCount(), c.bells);
}

// The bells match two checks in turn: the width is raised to decimals + 2, then to 2. With width
// -5 and decimals -5 the first gives -3 and the second 2, hence two bells. Width 1 with 2 decimals
// becomes 4 at once, with one bell, and as .99 is the most it holds, 7 overflows.
INSTANTIATE_TEST_SUITE_P(Widths, NumberWidthTest,
                         ::testing::Values(WidthCase{1, 0, 4, " 4", 1}, WidthCase{0, 0, 4, " 4", 1},
                                           WidthCase{-3, 0, -4, "-4", 1}, WidthCase{3, 2, 0.5, " .50", 1},
                                           WidthCase{1, 2, 7, "> .9", 1}, WidthCase{2, 0, 5, " 5", 0},
                                           // Negative decimals are drawn as none.
                                           WidthCase{3, -1, 5, "  5", 0}, WidthCase{1, -5, 5, " 5", 1},
                                           WidthCase{-5, -5, 5, " 5", 2}));

TEST_F(TextOutTest, NumberFieldWithUnknownKeywordRingsOnceAndWritesPlain) {
  platform::GotoXY(50, 20);
  WriteNumAt(2, 2, "inv ", 12, 4, 0);
  // The field places sign and digits separately, yet the complaint must come once, not for each
  // part.
  EXPECT_EQ(platform::fake::BellCount(), 1u);
  EXPECT_EQ(platform::fake::RowText(21), std::string(80, ' '));
  EXPECT_EQ(platform::fake::TextAt(2, 2, 4), "  12");
  EXPECT_EQ(platform::fake::AttrAt(2, 2), 0x07);
}

// Beyond 15 significant digits the field shows the double's exact value.
TEST_F(TextOutTest, WideFieldsShowTheExactBinaryValue) {
  const std::string e200 =
      "99999999999999996973312221251036165947450327545502362648241750950346848435554075534196338404706251868027512415973"
      "882408182135734368278484639385041047239877871023591066789981811181813306167128854888448";
  WriteNumAt(1, 1, "LOW ", 1e200, 255, 0);
  // The exact value has 200 digits, which leaves 55 of the 255 columns blank.
  EXPECT_EQ(FieldText(1, 1, 255), std::string(55, ' ') + e200);

  const std::string tenth = "0.1000000000000000055511151231257827021181583404541015625";
  WriteNumAt(1, 1, "LOW ", -0.1, 255, 200);
  // The number takes 202 columns, "0." and 200 decimals. With the sign and 52 blanks that makes
  // 255. The exact value of 0.1 ends after 55 decimals, and zeros fill the rest.
  EXPECT_EQ(FieldText(1, 1, 255), "-" + std::string(52, ' ') + tenth + std::string(202 - tenth.size(), '0'));
  EXPECT_EQ(platform::fake::BellCount(), 0u);
}

TEST_F(TextOutTest, HugeValueInTheWidestFieldOverflows) {
  WriteNumAt(1, 1, "LOW ", -1.7e308, 255, 0);
  // The value has 309 digits, but the widest field holds 254 beside the sign. The overflow text is
  // "<-" and 253 nines.
  EXPECT_EQ(FieldText(1, 1, 255), "<-" + std::string(253, '9'));
}

// ---- conversions ----

TEST(ConversionTest, BinText) {
  // The result has eight digits even for small values, highest bit first.
  EXPECT_EQ(Str(screenkit::BinText(0)), "00000000");
  EXPECT_EQ(Str(screenkit::BinText(5)), "00000101");
  EXPECT_EQ(Str(screenkit::BinText(0x80)), "10000000");
  EXPECT_EQ(Str(screenkit::BinText(255)), "11111111");
}

TEST(ConversionTest, HexTexts) {
  EXPECT_EQ(Str(screenkit::HexText(0)), "00");
  EXPECT_EQ(Str(screenkit::HexText(10)), "0A");
  EXPECT_EQ(Str(screenkit::HexText(171)), "AB");
  EXPECT_EQ(Str(screenkit::HexText(0xF0)), "F0");
  // The digits are upper case, padded with zeros to a fixed length and without a suffix: 888 is 3
  // * 256 + 7 * 16 + 8, so "0378".
  EXPECT_EQ(Str(screenkit::HexWordText(888)), "0378");
  EXPECT_EQ(Str(screenkit::HexWordText(0xDC00)), "DC00");
  EXPECT_EQ(Str(screenkit::HexWordText(65535)), "FFFF");
  EXPECT_EQ(Str(screenkit::HexWordText(0)), "0000");
}

// NumText right-aligns and, unlike the number field, has no overflow mark: a longer number loses
// its last characters. 1234 in width 3 gives "123", and -5 in width 1 only "-". A width of zero or
// less gives an empty text.
TEST(ConversionTest, NumText) {
  struct Case {
    int32_t value;
    int16_t width;
    const char* text;
  };
  const Case cases[] = {
      {7, 3, "  7"},
      {-5, 3, " -5"},
      {1234, 3, "123"},
      {4, 1, "4"},
      {0, 1, "0"},
      {-5, 1, "-"},
      {2147483647, 10, "2147483647"},
      {-2147483647 - 1, 11, "-2147483648"},
      {-2147483647 - 1, 17, "      -2147483648"},
      {42, 0, ""},
      {42, -4, ""},
      {42, 20, "                  42"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Str(screenkit::NumText(c.value, c.width)), c.text) << c.value << " width " << c.width;
  }
  // Widths above 255 are cut to 255, as WriteAt does with its padding.
  EXPECT_EQ(screenkit::NumText(1, 300).length, 255);
}

}  // namespace
