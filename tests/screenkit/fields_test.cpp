// The text and number input fields, driven by scripted keys.
#include "screenkit/fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/fake/fake.h"
#include "platform/keyboard.h"

namespace {

using screenkit::ReadIntAt;
using screenkit::ReadTextAt;

constexpr uint8_t kEnter = platform::kKeyEnter;
constexpr uint8_t kEsc = platform::kKeyEsc;
constexpr uint8_t kTab = platform::kKeyTab;
constexpr uint8_t kBackspace = platform::kKeyBackspace;

// Goes by the stored length, so no closing zero is needed.
std::string Str(const lpt::Text& text) { return std::string(text.chars, text.length); }

// What the field shows and where the cursor is, between two keys.
struct Look {
  std::string field;
  int cursorColumn;
  bool operator==(const Look&) const = default;
};

// Lets gtest print a failed comparison of looks as readable text.
std::ostream& operator<<(std::ostream& out, const Look& look) {
  return out << "\"" << look.field << "\" cursor " << look.cursorColumn;
}

class FieldTest : public ::testing::Test {
 protected:
  // The screen, the keys, the clock and the bell count of the fake are shared, so each test starts
  // them afresh.
  void SetUp() override { platform::fake::Reset(); }

  // Schedules `keys` one per millisecond and records the look of the field
  // before the first and after each of them (the last once the field has
  // returned).
  void ScriptKeys(const std::vector<int>& keys, int column, int row, int width) {
    // Kept in members because the scheduled looks are taken later, inside Run, when the parameters
    // of this function are gone. A width above 0 also tells RunText and RunInt to take the closing
    // look.
    probeColumn = column;
    probeRow = row;
    probeWidth = width;
    uint64_t at = 1000;
    for (const int code : keys) {
      // Half a step before each key: the first look is at 500 and the first key at 1000, the
      // second look at 1500 shows what that key did. With the closing look, n keys give n + 1
      // looks.
      platform::fake::At(at - 500, [this] { RecordLook(); });
      // A negative number in the script stands for a two-step key, in the same form in which the
      // fields return it.
      if (code < 0) {
        platform::fake::PushExtendedAt(at, static_cast<uint8_t>(-code));
      } else {
        platform::fake::PushKeyAt(at, static_cast<uint8_t>(code));
      }
      at += 1000;
    }
  }

  void RunText(int16_t column, int16_t row, int16_t width, lpt::TextView keyword = "LOW ") {
    const auto result = platform::fake::Run([&] { ReadTextAt(column, row, width, keyword, text, key); });
    // A field that does not return by itself fails here. The script must therefore hold a key that
    // ends the input.
    ASSERT_EQ(result.end, platform::fake::RunResult::End::Returned);
    if (probeWidth > 0) RecordLook();
  }
  void RunInt(int16_t column, int16_t row, int16_t width) {
    const auto result = platform::fake::Run([&] { ReadIntAt(column, row, width, "HIGH", value, key); });
    ASSERT_EQ(result.end, platform::fake::RunResult::End::Returned);
    if (probeWidth > 0) RecordLook();
  }

  void RecordLook() { looks.push_back(Look{platform::fake::TextAt(probeColumn, probeRow, probeWidth), platform::fake::CursorColumn()}); }

  int probeColumn = 0;
  int probeRow = 0;
  int probeWidth = 0;
  // Goes in as the old content and comes out as the result, so a second run in the same test
  // starts from what the first one left.
  lpt::Text text;
  int16_t value = 0;
  // 13, 27 or 9 for Enter, Esc or Tab, and the negative second code for a two-step key.
  int16_t key = 0;
  std::vector<Look> looks;
};

// ---- ReadTextAt ----

TEST_F(FieldTest, TextLeftAtOnceGivesTheOldTextCutOrWholeAfterEsc) {
  // Five characters in a field of three: Enter takes over what the field can hold, Esc leaves the
  // variable whole.
  text = lpt::Text("abcde");
  platform::fake::PushKey(kEnter);
  RunText(10, 3, 3);
  EXPECT_EQ(Str(text), "abc");
  EXPECT_EQ(key, 13);
  // Read one column wider on both sides to show that nothing was written outside the field.
  EXPECT_EQ(platform::fake::TextAt(9, 3, 5), " abc ");

  text = lpt::Text("abcde");
  platform::fake::PushKey(kEsc);
  RunText(10, 3, 3);
  EXPECT_EQ(Str(text), "abcde");
  EXPECT_EQ(key, 27);
}

TEST_F(FieldTest, TextTypedReplacesTheOldContentKeyByKey) {
  text = lpt::Text("hello");
  // The x replaces "hel" as a whole, because the first character typed starts a new text. The q
  // meets a full field and rings; the fourth backspace meets an empty one and does nothing, so the
  // bell count is 1.
  ScriptKeys({'x', 'y', 'z', 'q', kBackspace, kBackspace, kBackspace, kBackspace, 'w', kEnter}, 20, 4, 3);
  RunText(20, 4, 3);
  EXPECT_EQ(looks, (std::vector<Look>{{"hel", 20},
                                      {"x  ", 21},
                                      {"xy ", 22},
                                      {"xyz", 22},   // full: on the last character
                                      {"xyz", 22},   // refused with the bell
                                      {"xy ", 22},
                                      {"x  ", 21},
                                      {"   ", 20},
                                      {"   ", 20},   // nothing left to remove
                                      {"w  ", 21},
                                      {"w  ", 21}}));
  EXPECT_EQ(Str(text), "w");
  EXPECT_EQ(key, 13);
  EXPECT_EQ(platform::fake::BellCount(), 1u);
  EXPECT_EQ(platform::fake::AttrAt(20, 4), 0x07);
}

// A backspace as the first key clears the whole old text and not just its last character.
TEST_F(FieldTest, TextBackspaceFirstGivesAnEmptyText) {
  text = lpt::Text("abc");
  platform::fake::PushKey(kBackspace);
  platform::fake::PushKey(kEnter);
  RunText(1, 1, 5);
  EXPECT_EQ(Str(text), "");
  EXPECT_EQ(platform::fake::TextAt(1, 1, 5), "     ");
}

// Tab is passed over here without a sound and the old text stays; in the number field it ends the
// input.
TEST_F(FieldTest, TextTabDoesNotEndTheInput) {
  text = lpt::Text("ab");
  platform::fake::PushKey(kTab);
  platform::fake::PushKey(kEnter);
  RunText(1, 1, 5);
  EXPECT_EQ(key, 13);
  EXPECT_EQ(Str(text), "ab");
  EXPECT_EQ(platform::fake::BellCount(), 0u);
}

TEST_F(FieldTest, TextTakesOnly32To127AndIgnoresTheRestSilently) {
  text = lpt::Text("old");
  // Only the blank, the tilde and 127 are taken. The codes above 127 and below 32 fall away
  // silently, even 7, the bell character itself.
  for (const int code : {0x81, 0x94, 0xE1, 0xFF, 1, 7, 10, 31, int{' '}, int{'~'}, 127}) platform::fake::PushKey(static_cast<uint8_t>(code));
  platform::fake::PushKey(kEnter);
  RunText(1, 1, 10);
  EXPECT_EQ(Str(text), " ~\x7f");
  EXPECT_EQ(platform::fake::BellCount(), 0u);
}

// The typed text is kept, unlike with Esc. The x behind F10 must stay unread for whoever asks for
// the next key.
TEST_F(FieldTest, TextExtendedKeyEndsWithTheTypedText) {
  text = lpt::Text("old");
  platform::fake::PushText("ne");
  platform::fake::PushExtended(platform::kKeyF10);
  platform::fake::PushKey('x');
  RunText(1, 1, 5);
  EXPECT_EQ(key, -68);
  EXPECT_EQ(Str(text), "ne");
  EXPECT_EQ(platform::fake::PendingKeys(), 1u);
}

// A two-step key ends the input even when its second code is 0 (Ctrl-Break
// on the PC): the key is then 0, and nothing of it is typed or refused.
TEST_F(FieldTest, TwoStepKeyWithSecondCodeZeroEnds) {
  text = lpt::Text("old");
  platform::fake::PushText("ne");
  platform::fake::PushExtended(0);
  platform::fake::PushKey('x');
  // A value that no key here gives, so that the 0 expected below must have been written by the
  // field.
  key = 99;
  RunText(1, 1, 5);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(Str(text), "ne");
  EXPECT_EQ(platform::fake::PendingKeys(), 1u);
  EXPECT_EQ(platform::fake::BellCount(), 0u);

  // Clears away the x still waiting from the first half, which the number field would otherwise
  // read first.
  platform::fake::Reset();
  value = 42;
  platform::fake::PushText("17");
  platform::fake::PushExtended(0);
  platform::fake::PushKey('5');
  key = 99;
  RunInt(1, 1, 4);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(value, 42);  // no conversion
  EXPECT_EQ(platform::fake::TextAt(1, 1, 4), "  42");
  EXPECT_EQ(platform::fake::PendingKeys(), 1u);
  EXPECT_EQ(platform::fake::BellCount(), 0u);
}

// Unlike the number field, the text field does not show the old content again.
TEST_F(FieldTest, TextEscAfterTypingRestoresTheVariableButNotTheScreen) {
  text = lpt::Text("old");
  platform::fake::PushText("new");
  platform::fake::PushKey(kEsc);
  RunText(1, 1, 5);
  EXPECT_EQ(Str(text), "old");
  EXPECT_EQ(platform::fake::TextAt(1, 1, 5), "new  ");
}

// The keyword is case-sensitive: "low " is not "LOW ". The text is still shown and taken in; only
// the bell tells of it.
TEST_F(FieldTest, TextWithUnknownKeywordRingsForEveryOutput) {
  text = lpt::Text("ab");
  platform::fake::PushText("c");
  platform::fake::PushKey(kEnter);
  RunText(30, 10, 4, "low ");
  // Blank field and text at the start, blank field and text on the redraw.
  EXPECT_EQ(platform::fake::BellCount(), 4u);
  EXPECT_EQ(platform::fake::TextAt(30, 10, 4), "c   ");
}

// ---- ReadIntAt ----

TEST_F(FieldTest, IntTypedNumberIsTakenAndShown) {
  value = 42;
  ScriptKeys({'7', kEnter}, 5, 2, 3);
  RunInt(5, 2, 3);
  // The number stands at the right of its field and the typing at the left. After Enter the 7 is
  // shown as a number again, while the cursor stays behind the typed digit.
  EXPECT_EQ(looks, (std::vector<Look>{{" 42", 5}, {"7  ", 6}, {"  7", 6}}));
  EXPECT_EQ(value, 7);
  EXPECT_EQ(key, 13);
  // The number appears in the bright attribute, and the attribute from before the call is set
  // again afterwards.
  EXPECT_EQ(platform::fake::AttrAt(7, 2), 0x0F);
  EXPECT_EQ(platform::fake::CurrentAttr(), 0x07);
}

struct ConversionCase {
  const char* typed;
  bool converts;
  int16_t value;  // after Enter (and a Tab when the conversion failed)
};

class ConversionTest : public FieldTest, public ::testing::WithParamInterface<ConversionCase> {};

// Enter and Tab are both waiting. If the text converts, Enter ends the input and the Tab is left
// over; if not, the entry starts again at 0 and the Tab ends it, so key and waiting keys show
// which way was taken.
TEST_P(ConversionTest, EnterConvertsOrStartsAgainWithZero) {
  const ConversionCase c = GetParam();
  value = 99;
  platform::fake::PushText(c.typed);
  platform::fake::PushKey(kEnter);
  platform::fake::PushKey(kTab);
  // Fifteen columns, just enough for the longest texts of the table, so no case rings for a full
  // field.
  RunInt(1, 1, 15);
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(key, c.converts ? 13 : 9);
  EXPECT_EQ(platform::fake::PendingKeys(), c.converts ? 1u : 0u);
  EXPECT_EQ(platform::fake::BellCount(), 0u);
}

// The limits are those of 16 bits: 32767 and -32768 convert, one further on does not. Leading
// zeros do no harm. Signs, comma, point and E can be typed in any order, and it is the conversion
// that rejects them.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConversionTest,
    ::testing::Values(ConversionCase{"123", true, 123}, ConversionCase{"+12", true, 12},
                      ConversionCase{"-7", true, -7}, ConversionCase{"007", true, 7}, ConversionCase{"-0", true, 0},
                      ConversionCase{"32767", true, 32767}, ConversionCase{"-32768", true, -32768},
                      ConversionCase{"000000000032767", true, 32767}, ConversionCase{"32768", false, 0},
                      ConversionCase{"-32769", false, 0}, ConversionCase{"999999999999999", false, 0},
                      ConversionCase{"-", false, 0}, ConversionCase{"+", false, 0}, ConversionCase{"5-", false, 0},
                      ConversionCase{"+-5", false, 0}, ConversionCase{"1,5", false, 0}, ConversionCase{"1.5", false, 0},
                      ConversionCase{"1e3", false, 0}, ConversionCase{"E", false, 0}, ConversionCase{"3.", false, 0}));

TEST_F(FieldTest, IntWrongTextStaysUntilTheNextKeyAndEscRestores) {
  value = 42;
  // The comma passes as a key and fails at Enter, the fourth key, so looks[4] shows the rejected
  // text. The 8 then replaces it whole, and Esc brings back the 42 from before the call, in the
  // variable and on the screen.
  ScriptKeys({'1', ',', '5', kEnter, '8', kEsc}, 1, 1, 4);
  RunInt(1, 1, 4);
  ASSERT_EQ(looks.size(), 7u);
  EXPECT_EQ(looks[4], (Look{"1,5 ", 1}));  // wrong, still shown; the cursor back at the start
  EXPECT_EQ(looks[5], (Look{"8   ", 2}));
  EXPECT_EQ(looks[6], (Look{"  42", 2}));
  EXPECT_EQ(value, 42);
  EXPECT_EQ(key, 27);
}

// The failed conversion has already set the value to 0, and Tab does not bring the 42 back as Esc
// would.
TEST_F(FieldTest, IntTabAfterAWrongTextLeavesZero) {
  value = 42;
  platform::fake::PushText("1,5");
  platform::fake::PushKey(kEnter);
  platform::fake::PushKey(kTab);
  RunInt(1, 1, 4);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(key, 9);
  EXPECT_EQ(platform::fake::TextAt(1, 1, 4), "   0");
}

// The 5 is typed and removed, so Enter finds nothing to convert and the old value stays.
TEST_F(FieldTest, IntEnterOnEmptyTextEndsWithoutConversion) {
  value = 42;
  platform::fake::PushText("5");
  platform::fake::PushKey(kBackspace);
  platform::fake::PushKey(kEnter);
  RunInt(1, 1, 4);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(key, 13);

  // After a failed conversion the value stays 0.
  platform::fake::PushText("x-");
  platform::fake::PushKey(kEnter);
  platform::fake::PushKey(kEnter);
  RunInt(1, 1, 4);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(key, 13);
}

// Tab and two-step keys drop the typed 12 and show the old 42 again; only Enter takes a number
// over.
TEST_F(FieldTest, IntTabAndExtendedKeysEndWithoutConversion) {
  value = 42;
  platform::fake::PushText("12");
  platform::fake::PushKey(kTab);
  RunInt(1, 1, 4);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(key, 9);
  EXPECT_EQ(platform::fake::TextAt(1, 1, 4), "  42");

  platform::fake::PushText("12");
  platform::fake::PushExtended(platform::kKeyF1);
  RunInt(1, 1, 4);
  EXPECT_EQ(value, 42);
  EXPECT_EQ(key, -59);
  EXPECT_EQ(platform::fake::TextAt(1, 1, 4), "  42");

  platform::fake::PushExtended(platform::kKeyDown);
  RunInt(1, 1, 4);
  EXPECT_EQ(key, -80);
}

TEST_F(FieldTest, IntRefusesOtherKeysWithTheBellOnly) {
  value = 0;
  ScriptKeys({'1', 'x', ' ', '*', 0xE1, 1, 'E', 'e', '+', '.', kBackspace, kBackspace, kBackspace, kBackspace, kEnter},
             1, 1, 8);
  RunInt(1, 1, 8);
  // One each for x, the blank, the star, E1h and 1. The signs, the point and both forms of E are
  // accepted, and four backspaces take them off again down to the 1.
  EXPECT_EQ(platform::fake::BellCount(), 5u);
  EXPECT_EQ(looks[6], (Look{"1       ", 2}));  // nothing refused shows
  EXPECT_EQ(looks[10], (Look{"1Ee+.   ", 6}));
  EXPECT_EQ(value, 1);
}

TEST_F(FieldTest, IntFullFieldOfTwoKeepsTheCursorOnTheSecondColumn) {
  value = 0;
  ScriptKeys({'1', '2', '3', kEnter}, 40, 12, 2);
  RunInt(40, 12, 2);
  // The 3 meets the full field and gives the only bell; showing the overflow does not ring. A
  // number also needs a column in front of its digits, so 0 fits into two columns and 12 does not.
  EXPECT_EQ(looks, (std::vector<Look>{{" 0", 40}, {"1 ", 41}, {"12", 41}, {"12", 41}, {"> ", 42}}));
  EXPECT_EQ(platform::fake::BellCount(), 1u);
  EXPECT_EQ(value, 12);  // too large for the field's two columns: shown as overflow
}

TEST_F(FieldTest, IntFieldOfOneTakesOneCharacterAndShowsTwoColumns) {
  value = 3;
  ScriptKeys({'5', '6', kEnter}, 10, 1, 1);
  RunInt(10, 1, 1);
  // The looks cover only column 10, which is blank while a number is shown, because its digit
  // stands in column 11.
  EXPECT_EQ(looks, (std::vector<Look>{{" ", 10}, {"5", 10}, {"5", 10}, {" ", 11}}));
  EXPECT_EQ(platform::fake::TextAt(10, 1, 2), " 5");
  EXPECT_EQ(value, 5);
  // Each of the two showings widens the field with the bell, and the full field once.
  EXPECT_EQ(platform::fake::BellCount(), 3u);
}

TEST_F(FieldTest, IntKeepsAtMost15CharactersWithoutTheBell) {
  value = 1;
  std::vector<int> keys;
  for (const char c : std::string("1234567890123456789")) keys.push_back(c);
  keys.push_back(kEnter);
  keys.push_back(kEsc);
  // The field has 20 columns and is never full, so the limit of 15 characters is what stops the
  // last four digits. 21 keys give the 22 looks checked below.
  ScriptKeys(keys, 1, 1, 20);
  RunInt(1, 1, 20);
  ASSERT_EQ(looks.size(), 22u);
  EXPECT_EQ(looks[15], (Look{"123456789012345     ", 16}));
  EXPECT_EQ(looks[19], (Look{"123456789012345     ", 16}));
  EXPECT_EQ(looks[20], (Look{"123456789012345     ", 1}));  // too large: a new entry
  // Esc shows the old value at the right edge: 19 blanks and the 1.
  EXPECT_EQ(looks[21].field, std::string(19, ' ') + "1");
  EXPECT_EQ(platform::fake::BellCount(), 0u);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(key, 27);
}

}  // namespace
