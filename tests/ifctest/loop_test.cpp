// Start-up, the key loop's register writes, the toggles and the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ifctest/loop.h"
#include "ifctest_fixture.h"
#include "lptport/board.h"
#include "lptport/outputimages.h"
#include "platform/fake/fake.h"

namespace ifctesttest {
namespace {

using Loop = IfcTest;

TEST_F(Loop, StartUpWritesControlThenDataAfterThePortModule) {
  Run();
  const Writes expected = {{kControl, 255}, {kData, 0}, {kControl, 0}, {kData, 0}};
  EXPECT_EQ(platform::fake::Writes(), expected);
  EXPECT_TRUE(platform::fake::CursorHidden());  // waiting for the first key
  EXPECT_TRUE(ifctest::AddressUnknown);
}

struct ToggleCase {
  const char* keys;
  uint8_t control;
};

const ToggleCase kToggleCases[] = {
    {"S", 0x01}, {"s", 0x01}, {"A", 0x02}, {"a", 0x02}, {"I", 0x04}, {"i", 0x04},
    {"L", 0x08}, {"l", 0x08}, {"R", 0x10}, {"r", 0x10}, {"SAILR", 0x1F}, {"Ss", 0x00},
};

TEST(LoopToggles, EachLetterFlipsItsBitAndTheRegisterIsRewritten) {
  for (const ToggleCase& c : kToggleCases) {
    StartFresh();
    platform::fake::PushText(c.keys);
    RunIfctest();
    EXPECT_EQ(lptport::ControlImage, c.control) << c.keys;
    EXPECT_EQ(LastControlWrite(), c.control) << c.keys;
  }
}

// Any key, command or not, ends with control then data written and the
// board read anew.
TEST_F(Loop, KeysWithoutCommandStillRewriteBothRegisters) {
  platform::fake::PushKey('x');
  platform::fake::PushKey(platform::kKeyEsc);
  PushF(platform::kKeyUp);
  PushF(platform::kKeyDelete);  // second code 83 is "S": no Strobe toggle
  Run();
  const Writes pairs = WritesAfterStart();
  ASSERT_EQ(pairs.size(), 8u);
  for (size_t i = 0; i < pairs.size(); i += 2) {
    EXPECT_EQ(pairs[i], (std::pair<uint16_t, uint8_t>{kControl, 0})) << i;
    EXPECT_EQ(pairs[i + 1], (std::pair<uint16_t, uint8_t>{kData, 0})) << i;
  }
  EXPECT_EQ(StatusReads(), 2u * 5u);  // start screen and four keys, two reads each
}

struct LatchCase {
  const char* keys;  // after the start
  bool unknown;
  uint8_t address;
};

// Only a rising Init latches, and it latches what the data lines carry:
// the byte of the previous pass.
const LatchCase kLatchCases[] = {
    {"I", false, 0x00},
    {"Idb60\r", false, 0x00},
    {"Idb60\rI", false, 0x00},     // falling edge: nothing
    {"Idb60\rII", false, 60},      // rising again: the new byte
    {"db200\rI", false, 200},
    {"db200\r", true, 0xFF},
};

TEST(LoopLatch, RisingInitLatchesTheDataByte) {
  for (const LatchCase& c : kLatchCases) {
    StartFresh();
    platform::fake::PushText(c.keys);
    RunIfctest();
    EXPECT_EQ(ifctest::AddressUnknown, c.unknown) << c.keys;
    if (!c.unknown) {
      EXPECT_EQ(lptport::AddressByte, c.address) << c.keys;
      const char hex[] = "0123456789ABCDEF";
      EXPECT_EQ(platform::fake::TextAt(28, 6, 1), std::string(1, hex[c.address >> 4])) << c.keys;
      EXPECT_EQ(platform::fake::TextAt(73, 6, 1), std::string(1, hex[c.address & 15])) << c.keys;
    } else {
      EXPECT_EQ(platform::fake::TextAt(28, 6, 1), "X") << c.keys;
    }
  }
}

TEST_F(Loop, F10RedrawsOnceMoreThenClearsAndEndsWithZero) {
  platform::fake::PushText("S");
  PushF(platform::kKeyF10);
  const platform::fake::RunResult result = Run();
  EXPECT_EQ(result.end, platform::fake::RunResult::End::EndProgram);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(platform::fake::ScreenText().find_first_not_of("\n "), std::string::npos);
  EXPECT_FALSE(platform::fake::CursorHidden());
  uint8_t start = 0, end = 0;
  platform::fake::CursorShape(start, end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 7);
  // The F10 pass still wrote the registers; nothing was reset afterwards.
  const Writes writes = WritesAfterStart();
  ASSERT_EQ(writes.size(), 4u);
  EXPECT_EQ(writes[2], (std::pair<uint16_t, uint8_t>{kControl, 0x01}));
  EXPECT_EQ(writes[3], (std::pair<uint16_t, uint8_t>{kData, 0x00}));
  EXPECT_EQ(platform::fake::Trace().back().address, kStatus);  // the last pass read the board
}

}  // namespace
}  // namespace ifctesttest
