// The data byte entry (D), the help page (F1) and the test signal (F5).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ifctest/loop.h"
#include "ifctest_fixture.h"
#include "lptport/outputimages.h"
#include "platform/fake/fake.h"
#include "tests/support/screens.h"

namespace ifctesttest {
namespace {

struct EntryCase {
  const char* keys;  // after the start; the data byte starts at 0
  uint8_t data;
  size_t tones;
};

const EntryCase kEntryCases[] = {
    {"d0", 0x01, 0},
    {"D7", 0x80, 0},
    {"d0d0", 0x00, 0},
    {"d1d3d5", 0x2A, 0},
    {"d9", 0x00, 0},  // no bit 9
    {"dx", 0x00, 0},
    {"dd", 0x00, 0},
    {"dB200\r", 200, 0},
    {"db255\r", 255, 0},
    {"db256\r17\r", 17, 1},
    {"db-1\r\r", 0, 1},            // after a refusal the field offers 0
    {"db300\r999\r5\r", 5, 2},
    {"db200\rdb\x1b", 200, 0},     // Esc keeps the byte
    {"db200\rdb\r", 200, 0},       // so does Enter without typing
    {"db200\rdb300\r\x1b", 0, 1},  // Esc after a refusal takes the 0 offered
};

TEST(DataEntryCases, BitsAndDecimalEntry) {
  for (const EntryCase& c : kEntryCases) {
    StartFresh();
    platform::fake::PushText(c.keys);
    RunIfctest();
    EXPECT_EQ(lptport::DataImage, c.data) << c.keys;
    EXPECT_EQ(platform::fake::Writes().back(), (std::pair<uint16_t, uint8_t>{kData, c.data})) << c.keys;
    EXPECT_EQ(platform::fake::Tones().size(), c.tones) << c.keys;
    // The word, the field and the message are gone; the panel is back.
    EXPECT_EQ(platform::fake::TextAt(3, 4, 14), "              ") << c.keys;
    EXPECT_EQ(platform::fake::TextAt(3, 6, 23), " Adressbyte:   $       ") << c.keys;
    EXPECT_EQ(platform::fake::AttrAt(4, 3), kBright) << c.keys;
    EXPECT_EQ(platform::fake::AttrAt(9, 3), kNormal) << c.keys;
  }
}

using DataEntry = IfcTest;

TEST_F(DataEntry, SecondKeysAreMarkedWhileItWaits) {
  platform::fake::PushText("d");
  Run();
  EXPECT_EQ(platform::fake::AttrAt(4, 3), kNormal);
  EXPECT_EQ(platform::fake::AttrAt(9, 3), kBright);
  for (int column = 17; column <= 39; ++column) {
    const bool digit = (column - 18) % 3 == 0;
    EXPECT_EQ(platform::fake::AttrAt(column, 4), digit ? kBright : kNormal) << "column " << column;
  }
}

TEST_F(DataEntry, RefusedNumberGetsMessageToneAndZeroAndNothingReachesThePort) {
  platform::fake::PushText("db256\r");
  Run();  // ends while the field asks again
  EXPECT_EQ(platform::fake::TextAt(3, 6, 23), " nur 0 .. 255 möglich! ");
  EXPECT_EQ(platform::fake::AttrAt(3, 6), kInverse);
  EXPECT_EQ(platform::fake::AttrAt(25, 6), kInverse);
  EXPECT_EQ(platform::fake::TextAt(4, 4, 12), "dezimal:   0");
  EXPECT_EQ(platform::fake::AttrAt(15, 4), kBright);
  ASSERT_EQ(platform::fake::Tones().size(), 1u);
  EXPECT_EQ(platform::fake::Tones()[0].frequencyHz, 2000);
  EXPECT_EQ(platform::fake::Tones()[0].endMicros - platform::fake::Tones()[0].startMicros, 100000u);
  EXPECT_FALSE(platform::fake::CursorHidden());
  EXPECT_TRUE(WritesAfterStart().empty());
  EXPECT_EQ(lptport::DataImage, 0);
}

TEST_F(DataEntry, FieldTakesFourCharacters) {
  platform::fake::PushText("db12345");
  Run();
  EXPECT_EQ(platform::fake::TextAt(12, 4, 4), "1234");
  EXPECT_EQ(platform::fake::BellCount(), 1u);
}

// The second key is read whole: an extended key whose second code is the
// code of a digit or of B opens nothing, and F10 does not end the program.
TEST(DataEntrySecondKey, ExtendedKeyChangesNothing) {
  const uint8_t kSecondCodes[] = {
      66,                    // F8: "B"
      48, 50,                // Alt+B, Alt+M: "0", "2"
      platform::kKeyF10,     // "D"
      platform::kKeyDelete,  // "S"
  };
  for (const uint8_t code : kSecondCodes) {
    StartFresh();
    platform::fake::PushText("d");
    platform::fake::PushExtended(code);
    const platform::fake::RunResult result = RunIfctest();
    EXPECT_EQ(result.end, platform::fake::RunResult::End::ScriptEnded) << int(code);
    EXPECT_EQ(platform::fake::PendingKeys(), 0u) << int(code);
    EXPECT_EQ(lptport::DataImage, 0) << int(code);
    EXPECT_EQ(lptport::ControlImage, 0) << int(code);
    EXPECT_EQ(platform::fake::TextAt(4, 4, 12), "            ") << int(code);  // no field was opened
    EXPECT_TRUE(platform::fake::CursorHidden()) << int(code);                 // back in the loop's wait
    EXPECT_EQ(platform::fake::AttrAt(9, 3), kNormal) << int(code);
    EXPECT_EQ(WritesAfterStart(), (Writes{{kControl, 0}, {kData, 0}})) << int(code);  // one pass
  }
}

using Help = IfcTest;

// The page itself is the shared one (tests/testerkit/helppage_test.cpp).
TEST_F(Help, F1ShowsTheSharedPageWhileItWaits) {
  PushF(platform::kKeyF1);
  Run();
  screentest::ExpectFakeScreen("register_help");
  EXPECT_TRUE(platform::fake::CursorHidden());
}

TEST(HelpEnd, AnyKeyClosesThePageAndRunsNoCommand) {
  const uint8_t kEndingKeys[][2] = {
      {0, platform::kKeyUp}, {0, platform::kKeyDelete}, {0, platform::kKeyF10}, {'S', 0}, {'d', 0}};
  for (const auto& key : kEndingKeys) {
    StartFresh();
    platform::fake::PushExtended(platform::kKeyF1);
    if (key[0] == 0) {
      platform::fake::PushExtended(key[1]);
    } else {
      platform::fake::PushKey(key[0]);
    }
    const platform::fake::RunResult result = RunIfctest();
    const int code = key[0] == 0 ? -key[1] : key[0];
    EXPECT_EQ(result.end, platform::fake::RunResult::End::ScriptEnded) << code;
    EXPECT_EQ(lptport::ControlImage, 0) << code;
    EXPECT_EQ(platform::fake::TextAt(12, 1, 36), "   Testprogramm für LPT-Interface   ") << code;
    EXPECT_EQ(platform::fake::AttrAt(9, 3), kNormal) << code;  // not in the D command
    EXPECT_EQ(WritesAfterStart(), (Writes{{kControl, 0}, {kData, 0}})) << code;
  }
}

// The wave needs keys that come while it runs, not at its first look.
class Test5 : public IfcTest {
 protected:
  void SetUp() override {
    IfcTest::SetUp();
    platform::fake::SetPollJumps(false);
    platform::fake::SetIdleLimitMs(100);  // each idle poll costs a microsecond now
  }
};

// The test's data writes: every data write after the start but the last,
// which is the loop's rewrite.
std::vector<uint8_t> TestDataWrites(size_t from) {
  std::vector<uint8_t> values;
  const Writes w = platform::fake::Writes();
  for (size_t i = from; i + 1 < w.size(); ++i) {
    if (w[i].first == kData) values.push_back(w[i].second);
  }
  return values;
}

TEST_F(Test5, AutofeedHighGoesLowBeforeTheFirstDataWrite) {
  PushF(platform::kKeyF5);
  platform::fake::PushKeyAt(1200000, 'x');
  Run();
  const Writes w = WritesAfterStart();
  ASSERT_GE(w.size(), 4u);
  EXPECT_EQ(w[0], (std::pair<uint16_t, uint8_t>{kControl, 0x02}));
  const std::vector<uint8_t> wave = TestDataWrites(kStartWrites + 1);
  ASSERT_GE(wave.size(), 3u);
  for (size_t i = 0; i < wave.size(); ++i) EXPECT_EQ(wave[i], i % 2 == 0 ? 0x01 : 0x00) << i;
  // Only the loop's rewrite touches the control register again.
  EXPECT_EQ(w[w.size() - 2], (std::pair<uint16_t, uint8_t>{kControl, 0x02}));
  EXPECT_EQ(w.size(), 1 + wave.size() + 2);
  EXPECT_EQ(lptport::DataImage, wave.back());
  EXPECT_EQ(lptport::AutofeedState(), lptport::kLevelLow);
}

TEST_F(Test5, HalfPeriodsOf499MsAndOnlyBit0Changes) {
  platform::fake::PushText("db85\r");
  PushF(platform::kKeyF5);
  platform::fake::PushKeyAt(1700000, 'x');
  Run();
  std::vector<std::pair<uint8_t, uint64_t>> wave;
  const auto& trace = platform::fake::Trace();
  for (const auto& a : trace) {
    if (a.write && a.address == kData) wave.push_back({a.value, a.micros});
  }
  // start-ups (2), the entry's pass, the test's writes, the loop's rewrite.
  ASSERT_GE(wave.size(), 3u + 4u + 1u);
  for (size_t i = 3; i + 1 < wave.size(); ++i) {
    EXPECT_EQ(wave[i].first, (i - 3) % 2 == 0 ? 0x54 : 0x55) << i;
    if (i > 3) {
      const uint64_t gap = wave[i].second - wave[i - 1].second;
      EXPECT_GE(gap, 499000u) << i;
      EXPECT_LT(gap, 510000u) << i;
    }
  }
  EXPECT_EQ(lptport::DataImage, wave.back().first);
}

TEST_F(Test5, AutofeedAlreadyLowLeavesControlUntouched) {
  platform::fake::PushText("A");
  PushF(platform::kKeyF5);
  platform::fake::PushKeyAt(1200000, 'x');
  Run();
  const Writes w = WritesAfterStart();
  ASSERT_GE(w.size(), 6u);
  EXPECT_EQ(w[0], (std::pair<uint16_t, uint8_t>{kControl, 0x02}));  // A's pass
  for (size_t i = 2; i + 2 < w.size(); ++i) EXPECT_EQ(w[i].first, kData) << i;
}

TEST_F(Test5, WhileRunningMarksD0AndShowsTheEndHint) {
  AnswerBySelectIn(0xA8, 0x58);
  platform::fake::SetIdleLimitMs(3000);
  PushF(platform::kKeyF5);
  Run();  // no key comes: the script ends during the test
  EXPECT_EQ(platform::fake::TextAt(5, 22, 74), "                  Mit beliebiger Taste Test beenden!                      ");
  EXPECT_EQ(platform::fake::AttrAt(23, 22), kBright);
  EXPECT_EQ(platform::fake::AttrAt(38, 5), kInverse);
  for (const auto& letter : {std::pair{4, 3}, {18, 14}, {31, 14}, {44, 14}, {58, 14}, {71, 14}}) {
    EXPECT_EQ(platform::fake::AttrAt(letter.first, letter.second), kNormal) << letter.first;
  }
  EXPECT_TRUE(platform::fake::CursorHidden());
  // The input panel is read on every half period.
  EXPECT_GT(StatusReads(), 2u * 3u);
  EXPECT_EQ(platform::fake::TextAt(41, 20, 3), "$50");
}

TEST_F(Test5, EndedByF10KeepsTheProgramRunning) {
  PushF(platform::kKeyF5);
  platform::fake::PushExtendedAt(1200000, platform::kKeyF10);
  const platform::fake::RunResult result = Run();
  EXPECT_EQ(result.end, platform::fake::RunResult::End::ScriptEnded);
  EXPECT_EQ(platform::fake::PendingKeys(), 0u);
  EXPECT_FALSE(ifctest::EndRequested);
  EXPECT_EQ(platform::fake::AttrAt(9, 3), kNormal);  // not in the D command either
  EXPECT_EQ(platform::fake::TextAt(5, 22, 74),
            "<F1> Hilfe                    <F5> Test                       <F10> Ende  ");
  EXPECT_EQ(platform::fake::AttrAt(38, 5), kNormal);
}

}  // namespace
}  // namespace ifctesttest
