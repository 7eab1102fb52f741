// Start-up, the key loop's register writes, the toggles and the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/fake/fake.h"
#include "porttest/loop.h"
#include "porttest_fixture.h"

namespace porttesttest {
namespace {

using PorttestLoop = PortTest;

// The port keeps what it held until the first key, and the panels show it.
TEST(PorttestLoopStart, PassiveUntilTheFirstKeyThenControlAndDataFromThePort) {
  StartFresh(0x5A, 0xE3);
  platform::fake::SetIdleLimitMs(1000);
  platform::fake::PushKeyAt(5'000'000, 'x');
  RunPorttest();
  const auto writes = WritesOnly();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_GE(writes[0].micros, 5'000'000u);
  EXPECT_EQ(writes[0], (platform::fake::PortAccess{true, kControl, 0x03, writes[0].micros}));  // bits 7..5 now 0
  EXPECT_EQ(writes[1], (platform::fake::PortAccess{true, kData, 0x5A, writes[1].micros}));
  EXPECT_EQ(platform::fake::TextAt(5, 5, 16), " 90 $5A 01011010");
  EXPECT_EQ(platform::fake::TextAt(5, 12, 16), "  3 $03 00000011");
  // Each output register is read once, at start, data first, before the
  // first status read, and never again.
  ASSERT_GE(platform::fake::Trace().size(), 3u);
  EXPECT_EQ(platform::fake::Trace()[0], (platform::fake::PortAccess{false, kData, 0x5A, platform::fake::Trace()[0].micros}));
  EXPECT_EQ(platform::fake::Trace()[1], (platform::fake::PortAccess{false, kControl, 0xE3, platform::fake::Trace()[1].micros}));
  EXPECT_EQ(platform::fake::Trace()[2].address, kStatus);
  size_t outputReads = 0;
  for (const auto& a : platform::fake::Trace()) outputReads += (!a.write && a.address != kStatus) ? 1 : 0;
  EXPECT_EQ(outputReads, 2u);
}

TEST_F(PorttestLoop, WaitsWithTheCursorHiddenAndStatusPolled) {
  const auto result = Run();
  EXPECT_EQ(result.end, platform::fake::RunResult::End::ScriptEnded);
  EXPECT_TRUE(platform::fake::CursorHidden());
  EXPECT_TRUE(platform::fake::Writes().empty());
  EXPECT_GE(StatusReads(), 1u);
}

// The panel follows the lines while the program waits, with no key.
TEST_F(PorttestLoop, StatusPanelFollowsTheLinesWhileWaiting) {
  platform::fake::At(2'000'000, [] { platform::fake::SetPortValue(kStatus, 0xFF); });
  Run();
  EXPECT_EQ(platform::fake::TextAt(5, 19, 16), "248 $F8 11111000");
}

struct ToggleCase {
  const char* keys;
  uint8_t startControl;
  uint8_t control;
  int column;  // the line's text in row 12
  const char* text;
};

// Each letter flips one bit, upper or lower case; twice gives it back.
const ToggleCase kToggleCases[] = {
    {"S", 0x00, 0x01, 72, "lo"},  {"s", 0x00, 0x01, 72, "lo"},  {"Ss", 0x00, 0x00, 72, "HI"},
    {"A", 0x00, 0x02, 63, "lo"},  {"aA", 0x00, 0x00, 63, "HI"}, {"I", 0x00, 0x04, 55, "HI"},
    {"ii", 0x00, 0x00, 55, "lo"}, {"L", 0x00, 0x08, 48, "lo"},  {"lL", 0x00, 0x00, 48, "HI"},
    {"R", 0x00, 0x10, 28, "Yes"}, {"rr", 0x00, 0x00, 28, "No "}, {"S", 0x1F, 0x1E, 72, "HI"},
    {"I", 0x1F, 0x1B, 55, "lo"},  {"R", 0x1F, 0x0F, 28, "No "}, {"SAILR", 0x00, 0x1F, 28, "Yes"},
    {"SAILR", 0xFF, 0x00, 72, "HI"},
};

TEST(PorttestLoopToggles, EachLetterFlipsItsLineAndTheRegisterIsRewritten) {
  for (const ToggleCase& c : kToggleCases) {
    StartFresh(0, c.startControl);
    platform::fake::PushText(c.keys);
    RunPorttest();
    EXPECT_EQ(porttest::ControlImage, c.control) << c.keys << " from " << int{c.startControl};
    EXPECT_EQ(platform::fake::Writes().rbegin()[1], (std::pair<uint16_t, uint8_t>{kControl, c.control})) << c.keys;
    EXPECT_EQ(platform::fake::TextAt(c.column, 12, 3).substr(0, std::string(c.text).size()), c.text) << c.keys;
  }
}

TEST_F(PorttestLoop, YesToNoLeavesNoStrayLetter) {
  platform::fake::PushText("rr");
  Run();
  EXPECT_EQ(platform::fake::TextAt(27, 12, 5), " No  ");
}

// After every key, command or not, F10 included: control, then data,
// exactly once each, and nothing else is written.
TEST_F(PorttestLoop, EveryKeyWritesControlThenData) {
  platform::fake::PushKey('x');
  PushF(platform::kKeyF2);
  platform::fake::PushKey(platform::kKeyEsc);
  platform::fake::PushText("S");
  PushF(platform::kKeyDelete);  // second code 83 is "S": no Strobe toggle
  platform::fake::PushText("d0");
  platform::fake::PushText("d8");
  PushF(platform::kKeyF1);
  platform::fake::PushKey('q');
  PushF(platform::kKeyF10);
  const auto result = Run();
  const Writes expected = {
      {kControl, 0}, {kData, 0}, {kControl, 0}, {kData, 0}, {kControl, 0}, {kData, 0},
      {kControl, 1}, {kData, 0}, {kControl, 1}, {kData, 0}, {kControl, 1}, {kData, 1},
      {kControl, 1}, {kData, 1}, {kControl, 1}, {kData, 1}, {kControl, 1}, {kData, 1},
  };
  EXPECT_EQ(platform::fake::Writes(), expected);
  EXPECT_EQ(result.end, platform::fake::RunResult::End::EndProgram);
  EXPECT_EQ(result.exitCode, 0);
}

TEST_F(PorttestLoop, F10ClearsTheScreenAndLeavesTheCursorShown) {
  platform::fake::PushText("db77\r");
  PushF(platform::kKeyF10);
  const auto result = Run();
  EXPECT_EQ(result.end, platform::fake::RunResult::End::EndProgram);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(platform::fake::ScreenText(), std::string(24, '\n'));
  EXPECT_FALSE(platform::fake::CursorHidden());
  // The port keeps its last bytes: no write after the final pair.
  EXPECT_EQ(platform::fake::Writes().back(), (std::pair<uint16_t, uint8_t>{kData, 77}));
}

}  // namespace
}  // namespace porttesttest
