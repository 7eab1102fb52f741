// The receiver's line sequences on plain fake ports: status bytes scripted
// by a reader, every write traced.
#include "stormlog/receiver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "lptport/outputimages.h"
#include "lptport/portselect.h"
#include "platform/fake/fake.h"

namespace {

constexpr uint16_t kData = 0x378;
constexpr uint16_t kStatus = 0x379;
constexpr uint16_t kControl = 0x37A;

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

// SelectBoardLine(14, 0) from the resting control byte 00.
const Writes kSelect14 = {{kControl, 0x00}, {kData, 0x70}, {kControl, 0x00}, {kControl, 0x04}, {kControl, 0x00}};

// Each test begins with a reset fake and a freshly started receiver, so a line given up as stuck
// in one test does not carry over into the next.
class ReceiverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::fake::Reset();
    lptport::PortNumber = 1;
    lptport::DataPort = kData;
    lptport::StatusPort = kStatus;
    lptport::ControlPort = kControl;
    // The expected write sequences are absolute bytes that assume both images at rest, so a
    // leftover bit here would show up in them.
    lptport::DataImage = 0;
    lptport::ControlImage = 0;
    stormlog::StartReceiver();
  }

  // Status reads answer `script` in turn, then `rest` for ever.
  void Script(std::vector<uint8_t> script, uint8_t rest) {
    // The reader owns the script and its position, so each call of Script starts again at the
    // first byte. Reads of other ports answer FF and use up no entry.
    platform::fake::SetPortReader([script = std::move(script), rest, next = size_t{0}](uint16_t address) mutable {
      if (address != kStatus) return uint8_t{0xFF};
      return next < script.size() ? script[next++] : rest;
    });
  }

  // The control byte in force at each status read.
  static std::vector<uint8_t> ControlAtStatusReads() {
    std::vector<uint8_t> controls;
    uint8_t control = lptport::ControlImage;
    // A status read before any control write is reported as EE, so it cannot pass for one of the
    // expected control bytes.
    bool seenWrite = false;
    for (const auto& a : platform::fake::Trace()) {
      if (a.write && a.address == kControl) {
        control = a.value;
        seenWrite = true;
      }
      if (!a.write && a.address == kStatus) controls.push_back(seenWrite ? control : 0xEE);
    }
    return controls;
  }

  // Takes the first list by value, so the shared kSelect14 stays as it is.
  static Writes Concat(Writes a, const Writes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

// The upper four bits of each read carry the count, low half first. 50 then A0 gives 5 for the low
// half; A loses its top bit and leaves 2, so the count is 25h.
TEST_F(ReceiverTest, ReadStrengthTakesBothHalvesAsRead) {
  const struct {
    uint8_t first, second, count;
  } cases[] = {
      {0xF0, 0x30, 63},
      {0xFF, 0xFF, 127},  // bit 7 of the second read is dropped
      {0x00, 0x00, 0},
      {0x50, 0xA0, 0x25},
  };
  for (const auto& c : cases) {
    // The checks below look at the whole trace, so the accesses of the case before must go first.
    platform::fake::ClearTrace();
    Script({c.first, c.second}, 0x00);
    EXPECT_EQ(stormlog::ReadStrength(), c.count) << int(c.first) << "/" << int(c.second);
    // Select-In low (bit set) for the low half, high for the high half; Strobe high throughout.
    EXPECT_EQ(ControlAtStatusReads(), (std::vector<uint8_t>{0x08, 0x00}));
    EXPECT_EQ(platform::fake::Writes(), Concat(kSelect14, {{kControl, 0x08}, {kControl, 0x00}}));
  }
}

TEST_F(ReceiverTest, CollectEventCountsReadsThenReadsAndClears) {
  const struct {
    std::vector<uint8_t> wait;  // status reads of the wait
    int16_t waitCount;
  } cases[] = {
      {{0x00}, 1},                    // Error already low at the first read
      {{0x08, 0x08, 0x0F, 0xF7}, 4},  // only bit 3 counts
  };
  // The wait's reads and the two count reads come from one script, so a read too many or too few
  // in the wait would also give a wrong Strength.
  for (const auto& c : cases) {
    platform::fake::ClearTrace();
    std::vector<uint8_t> script = c.wait;
    script.push_back(0xA0);  // count bits 0..3: 1010
    script.push_back(0x50);  // count bits 4..6: 101
    Script(script, 0x00);
    ASSERT_TRUE(stormlog::CollectEvent());
    EXPECT_EQ(stormlog::WaitCount, c.waitCount);
    EXPECT_EQ(stormlog::Strength, 0x5A);
    const Writes resets = {{kControl, 0x01}, {kControl, 0x01}, {kControl, 0x00}, {kControl, 0x00},
                           {kControl, 0x01}, {kControl, 0x01}, {kControl, 0x00}};
    EXPECT_EQ(platform::fake::Writes(), Concat(Concat(kSelect14, {{kControl, 0x08}, {kControl, 0x00}}), resets));
    EXPECT_EQ(lptport::ControlImage, 0x00);
  }
}

TEST_F(ReceiverTest, ALineThatNeverFallsIsGivenUpAndNotTakenAgainUntilLow) {
  Script({}, 0xFF);  // nothing plugged in: every input floats high
  const uint64_t start = platform::fake::Now();
  EXPECT_FALSE(stormlog::CollectEvent());
  const uint64_t waited = platform::fake::Now() - start;
  // The limit is kept by the clock, not by the number of reads: WaitCount stops at 32767, the top
  // of its 16 bits, while the wait goes on.
  EXPECT_GE(waited, stormlog::kWaitLimitMs * 1000);
  EXPECT_LT(waited, stormlog::kWaitLimitMs * 1000 + 120'000);  // two clock ticks
  EXPECT_EQ(stormlog::WaitCount, 32767);
  EXPECT_TRUE(platform::fake::Writes().empty()) << "no count read, no reset";

  // Having given up, the receiver refuses a high line as a new event, or the same stuck level
  // would start one wait after another.
  EXPECT_FALSE(stormlog::EventBegins(0xFF));
  EXPECT_FALSE(stormlog::EventBegins(0xFF));
  // The first low reading clears what was counted meanwhile, once.
  platform::fake::ClearTrace();
  EXPECT_FALSE(stormlog::EventBegins(0x00));
  // Here the select comes first, since no count read has selected the line.
  const Writes resets = {{kControl, 0x01}, {kControl, 0x01}, {kControl, 0x00}, {kControl, 0x00},
                         {kControl, 0x01}, {kControl, 0x01}, {kControl, 0x00}};
  EXPECT_EQ(platform::fake::Writes(), Concat(kSelect14, resets));
  platform::fake::ClearTrace();
  EXPECT_FALSE(stormlog::EventBegins(0x00));
  EXPECT_TRUE(platform::fake::Writes().empty());
  // After the low reading, a high one counts as an event again.
  EXPECT_TRUE(stormlog::EventBegins(0x08));
}

// Error high at the look after a file step is the poll's event, even when
// the poll's own read finds the line low again: a GPIO port shows a pulse
// that is over to one read only. Once, and only after such a look.
TEST_F(ReceiverTest, ARiseSeenAfterTheFileStepIsThePollsEventEvenIfOverByThen) {
  Script({0x08}, 0x00);
  uint8_t count = 0;
  EXPECT_FALSE(stormlog::TakeCountLeftUnseen(count));
  EXPECT_TRUE(platform::fake::Writes().empty()) << "nothing read or cleared for it";
  EXPECT_TRUE(stormlog::EventBegins(0x00));
  EXPECT_FALSE(stormlog::EventBegins(0x00));
}

TEST_F(ReceiverTest, TheWaitEndsAcrossMidnight) {
  // The clock starts a tenth of a second before midnight, so the time of day falls back to zero
  // soon after; a plain difference of times would turn negative there.
  platform::fake::SetClock({1999, 7, 14}, {23, 59, 59, 90});
  Script({}, 0x08);
  const uint64_t start = platform::fake::Now();
  EXPECT_FALSE(stormlog::CollectEvent());
  EXPECT_LT(platform::fake::Now() - start, stormlog::kWaitLimitMs * 1000 + 120'000);
}

TEST_F(ReceiverTest, ResetSendsTwoPulses15MsApartAndShowsTheCount) {
  // 3 in the low half and 2 in the high half make 23h, shown as 35.
  Script({0x30, 0x20}, 0x00);
  stormlog::ResetReceiverCounter();
  const Writes pulses = {{kControl, 0x00}, {kControl, 0x01}, {kControl, 0x00}, {kControl, 0x01}, {kControl, 0x00}};
  EXPECT_EQ(platform::fake::Writes(), Concat(Concat(Concat(kSelect14, pulses), kSelect14), {{kControl, 0x08}, {kControl, 0x00}}));
  std::vector<uint64_t> at;
  for (const auto& a : platform::fake::Trace()) {
    if (a.write) at.push_back(a.micros);
  }
  // Writes 0 to 4 are the select, 5 to 7 the first pulse with its leading 00, and 8 raises the
  // second, so the gap lies between 7 and 8.
  ASSERT_GE(at.size(), 10u);
  EXPECT_LT(at[7] - at[5], 100u) << "the first pulse is one write long";
  EXPECT_GE(at[8] - at[7], 15'000u);
  EXPECT_LT(at[8] - at[7], 16'000u);
  EXPECT_EQ(platform::fake::TextAt(51, 11, 5), "   35");
  EXPECT_EQ(platform::fake::AttrAt(55, 11), 0x0F);
}

}  // namespace
