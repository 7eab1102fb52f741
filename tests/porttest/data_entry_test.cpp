// The D command: bit flips and the decimal entry of the whole byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/fake/fake.h"
#include "porttest/loop.h"
#include "porttest_fixture.h"

namespace porttesttest {
namespace {

struct EntryCase {
  uint8_t startData;
  const char* keys;
  uint8_t data;
  size_t tones;
};

const EntryCase kEntryCases[] = {
    {0x00, "d0", 0x01, 0},
    {0x00, "D0d0", 0x00, 0},
    {0x7F, "d7", 0xFF, 0},
    {0xFF, "d7", 0x7F, 0},
    {0x00, "d1d3d5", 0x2A, 0},
    {0x5A, "d8", 0x5A, 0},   // no bit 8
    {0x5A, "d9", 0x5A, 0},
    {0x5A, "dd", 0x5A, 0},   // D again only ends the command
    {0x5A, "dx", 0x5A, 0},
    {0x5A, "d\x1b", 0x5A, 0},
    {0x00, "db255\r", 255, 0},
    {0x00, "dB7\r", 7, 0},
    {0x00, "db0\r", 0, 0},
    {0x00, "db256\r12\r", 12, 1},
    {0x5A, "db-1\r\r", 0, 1},       // after a refusal the field offers 0
    {0x00, "db300\r999\r5\r", 5, 2},
    {0x5A, "db\x1b", 0x5A, 0},      // Esc keeps the byte
    {0x5A, "db\r", 0x5A, 0},        // so does Enter without a number
    {0x5A, "db300\r\x1b", 0, 1},    // Esc after a refusal takes the 0 offered
};

TEST(PorttestDataEntryCases, BitFlipsAndDecimalEntry) {
  for (const EntryCase& c : kEntryCases) {
    StartFresh(c.startData);
    platform::fake::PushText(c.keys);
    RunPorttest();
    const std::string label = std::string(c.keys) + " from " + std::to_string(c.startData);
    EXPECT_EQ(porttest::DataImage, c.data) << label;
    EXPECT_EQ(platform::fake::Writes().back(), (std::pair<uint16_t, uint8_t>{kData, c.data})) << label;
    EXPECT_EQ(platform::fake::Tones().size(), c.tones) << label;
    // The message is gone and the panel has its normal attributes back.
    EXPECT_EQ(platform::fake::TextAt(3, 6, 23), std::string(23, ' ')) << label;
    EXPECT_EQ(platform::fake::AttrAt(5, 3), kBright) << label;
    EXPECT_EQ(platform::fake::AttrAt(10, 3), kNormal) << label;
    EXPECT_EQ(platform::fake::AttrAt(5, 4), kNormal) << label;
    EXPECT_EQ(platform::fake::AttrAt(70, 4), kNormal) << label;
  }
}

using PorttestDataEntry = PortTest;

TEST_F(PorttestDataEntry, SecondKeysAreMarkedWhileItWaits) {
  platform::fake::PushText("d");
  Run();
  EXPECT_EQ(platform::fake::AttrAt(5, 3), kNormal);
  EXPECT_EQ(platform::fake::AttrAt(10, 3), kBright);
  for (int bit = 0; bit < 8; ++bit) {
    const int column = 70 - 3 * bit;
    EXPECT_EQ(platform::fake::AttrAt(column, 4), kBright) << bit;
    EXPECT_EQ(platform::fake::AttrAt(column - 1, 4), kNormal) << bit;  // the D of "Dn"
  }
  EXPECT_EQ(platform::fake::TextAt(48, 4, 23), "D7 D6 D5 D4 D3 D2 D1 D0");
  EXPECT_TRUE(platform::fake::CursorHidden());
}

TEST_F(PorttestDataEntry, RefusedNumberShowsTheMessageWithTheToneAndOffersZero) {
  platform::fake::PushText("db256\r");
  Run();  // ends inside the repeated entry
  EXPECT_EQ(platform::fake::TextAt(3, 6, 23), " nur 0 .. 255 möglich! ");
  for (int column = 3; column <= 25; ++column) EXPECT_EQ(platform::fake::AttrAt(column, 6), kInverse) << column;
  ASSERT_EQ(platform::fake::Tones().size(), 1u);
  EXPECT_EQ(platform::fake::Tones()[0].frequencyHz, 2000);
  EXPECT_EQ(platform::fake::Tones()[0].endMicros - platform::fake::Tones()[0].startMicros, 100'000u);
  EXPECT_EQ(platform::fake::TextAt(5, 5, 3), "  0");
  EXPECT_EQ(platform::fake::AttrAt(7, 5), kBright);
  EXPECT_EQ(platform::fake::AttrAt(5, 4), kBright);  // Dez
  EXPECT_TRUE(platform::fake::Writes().empty());
}

// An extended key as the second key only ends the command: F10 does not
// end the program, and the loop still writes and redraws.
TEST_F(PorttestDataEntry, ExtendedSecondKeyOnlyEndsTheCommand) {
  platform::fake::PushText("d");
  PushF(platform::kKeyF10);
  platform::fake::PushText("d");
  PushF(platform::kKeyF5);
  const auto result = Run();
  EXPECT_EQ(result.end, platform::fake::RunResult::End::ScriptEnded);
  const Writes expected = {{kControl, 0}, {kData, 0}, {kControl, 0}, {kData, 0}};
  EXPECT_EQ(platform::fake::Writes(), expected);
  EXPECT_EQ(platform::fake::TextAt(5, 22, 10), "<F1> Hilfe");
}

// While D waits for its second key the status lines are not read; the
// panel resumes at the next wait.
TEST_F(PorttestDataEntry, StatusIsNotReadWhileTheCommandWaits) {
  platform::fake::SetPollJumps(false);
  platform::fake::SetIdleLimitMs(5);
  platform::fake::PushKeyAt(20'000, 'd');
  platform::fake::PushKeyAt(60'000, '3');
  Run();
  size_t before = 0;
  size_t during = 0;
  size_t after = 0;
  for (const auto& a : platform::fake::Trace()) {
    if (a.write || a.address != kStatus) continue;
    if (a.micros < 20'000) {
      ++before;
    } else if (a.micros < 60'000) {
      ++during;
    } else {
      ++after;
    }
  }
  EXPECT_GT(before, 1000u);  // no delay in the poll
  EXPECT_EQ(during, 0u);
  EXPECT_GT(after, 0u);
  EXPECT_EQ(porttest::DataImage, 0x08);
}

}  // namespace
}  // namespace porttesttest
