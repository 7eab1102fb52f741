// The help page (F1) and the test signal on D0 (F5).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fake/fake.h"
#include "porttest/loop.h"
#include "porttest_fixture.h"
#include "tests/support/screens.h"

namespace porttesttest {
namespace {

using PorttestHelp = PortTest;

// The page itself is the shared one (tests/testerkit/helppage_test.cpp);
// nothing reaches the port while it stands.
TEST_F(PorttestHelp, F1ShowsTheSharedPageAndLeavesThePortAlone) {
  PushF(platform::kKeyF1);
  Run();
  screentest::ExpectFakeScreen("register_help");  // no frame left behind
  EXPECT_TRUE(platform::fake::CursorHidden());
  EXPECT_TRUE(platform::fake::Writes().empty());
}

// The ending key, a command letter or an extended key, does nothing but
// end the page; the screen is as it was.
TEST(PorttestHelpRoundTrip, AnyKeyGivesTheScreenBackAndIsNoCommand) {
  StartFresh();
  RunPorttest();
  const std::string before = platform::fake::ScreenText();
  for (const bool extended : {false, true}) {
    StartFresh();
    platform::fake::PushExtended(platform::kKeyF1);
    if (extended) {
      platform::fake::PushExtended(platform::kKeyDelete);
    } else {
      platform::fake::PushKey('S');
    }
    RunPorttest();
    EXPECT_EQ(platform::fake::ScreenText(), before) << extended;
    EXPECT_EQ(porttest::ControlImage, 0) << extended;
    EXPECT_EQ(platform::fake::Writes(), (Writes{{kControl, 0}, {kData, 0}})) << extended;
  }
}

using PorttestTestSignal = PortTest;

constexpr uint64_t kF5At = 1'000'000;

std::vector<platform::fake::PortAccess> DataWrites() {
  std::vector<platform::fake::PortAccess> writes;
  for (const auto& a : WritesOnly()) {
    if (a.address == kData) writes.push_back(a);
  }
  return writes;
}

TEST_F(PorttestTestSignal, WhileItRunsD0FlipsInInverseVideoAndTheHintsChange) {
  platform::fake::PushExtendedAt(kF5At, platform::kKeyF5);
  Run();  // ends after the first half period, the test still running
  EXPECT_EQ(platform::fake::TextAt(5, 22, 74),
            std::string(18, ' ') + "Mit beliebiger Taste Test beenden!" + std::string(22, ' '));
  EXPECT_EQ(platform::fake::AttrAt(23, 22), kBright);
  EXPECT_EQ(platform::fake::TextAt(5, 5, 16), "  1 $01 00000001");
  EXPECT_EQ(platform::fake::TextAt(69, 5, 2), "HI");
  EXPECT_EQ(platform::fake::AttrAt(69, 5), kInverse);
  EXPECT_EQ(platform::fake::AttrAt(70, 5), kInverse);
  EXPECT_EQ(platform::fake::AttrAt(66, 5), kNormal);
  for (const auto& [column, row] : {std::pair{5, 3}, {26, 11}, {47, 11}, {54, 11}, {60, 11}, {70, 11}}) {
    EXPECT_EQ(platform::fake::AttrAt(column, row), kNormal) << column << "," << row;
  }
  EXPECT_TRUE(platform::fake::CursorHidden());
  const auto writes = WritesOnly();
  ASSERT_EQ(writes.size(), 1u);  // the first flip at once; control untouched
  EXPECT_EQ(writes[0].address, kData);
  EXPECT_EQ(writes[0].value, 0x01);
  EXPECT_LT(writes[0].micros, kF5At + 1000);
}

// A key during the first half period ends it at once: one flip, kept after
// the test; the key (S) is no command.
TEST_F(PorttestTestSignal, KeyInTheFirstHalfPeriodEndsItAfterOneFlip) {
  platform::fake::PushExtendedAt(kF5At, platform::kKeyF5);
  platform::fake::PushKeyAt(kF5At + 200'000, 'S');
  Run();
  const auto writes = WritesOnly();
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0], (platform::fake::PortAccess{true, kData, 0x01, writes[0].micros}));
  EXPECT_GE(writes[1].micros, kF5At + 200'000);
  EXPECT_LT(writes[1].micros, kF5At + 201'000);
  EXPECT_EQ(writes[1], (platform::fake::PortAccess{true, kControl, 0x00, writes[1].micros}));
  EXPECT_EQ(writes[2], (platform::fake::PortAccess{true, kData, 0x01, writes[2].micros}));
  EXPECT_EQ(porttest::ControlImage, 0);
  EXPECT_EQ(platform::fake::TextAt(5, 5, 16), "  1 $01 00000001");
  EXPECT_EQ(platform::fake::AttrAt(69, 5), kNormal);
  EXPECT_EQ(platform::fake::AttrAt(5, 3), kBright);
  EXPECT_EQ(platform::fake::AttrAt(70, 11), kBright);
}

// Half periods of 499 ms; Del ends it at once (its second code is that of
// S) and leaves no trace on row 22.
TEST(PorttestTestSignalRun, D0AlternatesEveryHalfPeriodUntilDel) {
  StartFresh(0xF0);
  platform::fake::SetPollJumps(false);  // else the first look jumps to the Del
  platform::fake::SetIdleLimitMs(5);
  platform::fake::PushExtendedAt(kF5At, platform::kKeyF5);
  platform::fake::PushExtendedAt(kF5At + 2'200'000, platform::kKeyDelete);
  RunPorttest();
  const auto writes = DataWrites();
  ASSERT_EQ(writes.size(), 6u);  // five flips, then the loop's own write
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(writes[i].value, (i % 2 == 0) ? 0xF1 : 0xF0) << i;
    if (i > 0) {
      EXPECT_GE(writes[i].micros - writes[i - 1].micros, 499'000u) << i;
      EXPECT_LT(writes[i].micros - writes[i - 1].micros, 500'000u) << i;
    }
  }
  EXPECT_EQ(writes[5].value, 0xF1);  // an odd number of flips leaves D0 inverted
  EXPECT_EQ(porttest::ControlImage, 0);
  EXPECT_EQ(platform::fake::TextAt(5, 22, 74),
            "<F1> Hilfe" + std::string(20, ' ') + "<F5> Test" + std::string(23, ' ') + "<F10> Ende" +
                std::string(2, ' '));
  EXPECT_GE(writes[5].micros, kF5At + 2'200'000);
  EXPECT_LT(writes[5].micros, kF5At + 2'201'000);
  // No status read while the test runs.
  for (const auto& a : platform::fake::Trace()) {
    if (!a.write && a.address == kStatus) {
      EXPECT_FALSE(a.micros > kF5At && a.micros < kF5At + 2'200'000) << a.micros;
    }
  }
}

}  // namespace
}  // namespace porttesttest
