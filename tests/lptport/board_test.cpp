#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lptport/board.h"
#include "lptport/outputimages.h"
#include "lptport/portselect.h"
#include "testerkit/testsignal.h"
#include "platform/fake/fake.h"
#include "platform/keyboard.h"
#include "screenkit/textout.h"

namespace {

constexpr uint16_t kData = 0x278;
constexpr uint16_t kStatus = 0x279;
constexpr uint16_t kControl = 0x27A;

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

class Board : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::fake::Reset();
    lptport::DataPort = kData;
    lptport::StatusPort = kStatus;
    lptport::ControlPort = kControl;
    lptport::DataImage = 0x55;
    lptport::ControlImage = 0;
  }
};

TEST_F(Board, SelectBoardLineLatchesReversedSelectNumberAndNibble) {
  struct Case {
    int16_t select;
    int16_t nibble;
    uint8_t data;
  };
  const Case cases[] = {
      {14, 0, 0x70}, {1, 0, 0x80},  {15, 15, 0xFF}, {0, 0, 0x00},   {5, 10, 0xAA},
      {3, 6, 0xC6},  {16, 3, 0xF3}, {-1, 20, 0xFF}, {2, -1, 0x4F}, {-32768, 32767, 0xFF},
  };
  for (const Case& c : cases) {
    platform::fake::ClearTrace();
    lptport::ControlImage = 0x0B;  // Strobe and Select-In low stay as they are
    lptport::SelectBoardLine(c.select, c.nibble);
    EXPECT_EQ(platform::fake::Writes(), (Writes{{kControl, 0x09}, {kData, c.data}, {kControl, 0x09},
                                      {kControl, 0x0D}, {kControl, 0x09}}))
        << "select " << c.select << " nibble " << c.nibble;
    EXPECT_EQ(lptport::DataImage, 0x55);
    EXPECT_EQ(lptport::AddressByte, 255);
  }
}

// The panel's reading of the latch must be the inverse of what the
// selection writes, whatever address nibble rides along.
TEST_F(Board, SelectNumberOfReadsBackWhatSelectBoardLineLatched) {
  for (int16_t select = 0; select <= lptport::kNoSelectLine; ++select) {
    for (int16_t nibble : {0, 9, 15}) {
      platform::fake::ClearTrace();
      lptport::SelectBoardLine(select, nibble);
      const uint8_t latched = platform::fake::Writes().at(1).second;
      EXPECT_EQ(lptport::SelectNumberOf(latched), select) << "latched " << int{latched};
    }
  }
  EXPECT_EQ(lptport::SelectNumberOf(0x70), 14);  // bit 0 of the number rides on D7
  EXPECT_EQ(lptport::SelectNumberOf(0x8F), 1);
}

TEST_F(Board, ReadBoardByteTakesTheNibblesAsRead) {
  struct Case {
    uint8_t lowHalf;   // status while Select-In is low
    uint8_t highHalf;  // status while it is high
    uint8_t byte;
  };
  const Case cases[] = {
      {0xA8, 0x58, 0x5A},
      {0x87, 0x0F, 0x08},  // bits 2..0 and Error are not part of the byte
      {0xF0, 0xF0, 0xFF},
  };
  for (const Case& c : cases) {
    platform::fake::ClearTrace();
    lptport::ControlImage = 0;
    int reads = 0;
    platform::fake::SetPortReader([&](uint16_t) { return ++reads == 1 ? c.lowHalf : c.highHalf; });
    EXPECT_EQ(lptport::ReadBoardByte(14, 2), c.byte);
    const std::vector<platform::fake::PortAccess>& trace = platform::fake::Trace();
    ASSERT_EQ(trace.size(), 11u);
    const std::vector<std::pair<bool, std::pair<uint16_t, uint8_t>>> expected = {
        {true, {kControl, 0x00}},  {true, {kData, 0x72}},     {true, {kControl, 0x00}},
        {true, {kControl, 0x04}},  {true, {kControl, 0x00}},  {true, {kControl, 0x01}},  // Strobe low
        {true, {kControl, 0x09}},                                                        // Select-In low
        {false, {kStatus, c.lowHalf}}, {true, {kControl, 0x01}},                         // Select-In high
        {false, {kStatus, c.highHalf}}, {true, {kControl, 0x00}},                       // Strobe high
    };
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(trace[i].write, expected[i].first) << i;
      EXPECT_EQ(trace[i].address, expected[i].second.first) << i;
      EXPECT_EQ(trace[i].value, expected[i].second.second) << i;
    }
  }
  // Every line but Init ends high.
  EXPECT_EQ(lptport::ControlImage, 0x00);
  EXPECT_EQ(lptport::DataImage, 0x55);
}

struct SignalCase {
  uint64_t keyAtMs;
  int periods;  // begun, each a high and a low write
};

class TestSignal : public Board, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(TestSignal, RunsUntilAKeyAndEndsLow) {
  platform::fake::SetPollJumps(false);  // the key must not be found before it comes
  lptport::ControlImage = 0;
  platform::fake::PushExtendedAt(GetParam().keyAtMs * 1000, platform::kKeyF1);
  const platform::fake::RunResult result = platform::fake::Run(testerkit::RunTestSignal);
  EXPECT_EQ(result.end, platform::fake::RunResult::End::Returned);
  EXPECT_EQ(platform::fake::PendingKeys(), 0u);  // both codes of the key were read

  const Writes writes = platform::fake::Writes();
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.front(), (std::pair<uint16_t, uint8_t>{kControl, 0x02}));  // Autofeed low
  Writes wave(writes.begin() + 1, writes.end());
  Writes expected;
  for (int p = 0; p < GetParam().periods; ++p) {
    expected.push_back({kData, 0x01});
    expected.push_back({kData, 0x00});
  }
  EXPECT_EQ(wave, expected);
  EXPECT_EQ(lptport::DataImage, 0);
  EXPECT_EQ(lptport::ControlImage, 0x02);

  std::vector<uint64_t> dataTimes;
  for (const platform::fake::PortAccess& a : platform::fake::Trace()) {
    if (a.write && a.address == kData) dataTimes.push_back(a.micros);
  }
  // Half periods of 499 ms, but the key ends the one it comes in at once.
  const uint64_t keyAt = GetParam().keyAtMs * 1000;
  for (size_t i = 1; i < dataTimes.size(); ++i) {
    if (dataTimes[i] < keyAt) {
      EXPECT_GE(dataTimes[i] - dataTimes[i - 1], 499'000u) << i;
    }
    EXPECT_LT(dataTimes[i] - dataTimes[i - 1], 500'000u) << i;
  }
  EXPECT_GE(platform::fake::Now(), keyAt);
  EXPECT_LT(platform::fake::Now(), keyAt + 1000);
}

INSTANTIATE_TEST_SUITE_P(KeyTimes, TestSignal,
                         ::testing::Values(SignalCase{0, 1},      // key already waiting
                                           SignalCase{200, 1},    // during the high half
                                           SignalCase{700, 1},    // during the low half
                                           SignalCase{1200, 2}, SignalCase{2500, 3}));

TEST_F(Board, TestSignalShowsItsMessageOnABlankedRow) {
  platform::fake::SetPollJumps(false);
  const std::string row(80, 'X');
  screenkit::WriteAt(1, 22, "INV ", lpt::TextView(row.data(), 80), 0);
  platform::fake::PushKeyAt(100'000, 'x');
  platform::fake::Run(testerkit::RunTestSignal);
  EXPECT_EQ(platform::fake::TextAt(1, 22, 4), "XXXX");  // the caller's columns stay
  EXPECT_EQ(platform::fake::TextAt(5, 22, 18), std::string(18, ' '));
  EXPECT_EQ(platform::fake::AttrAt(5, 22), 0x07);
  EXPECT_EQ(platform::fake::TextAt(23, 22, 34), "Mit beliebiger Taste Test beenden!");
  EXPECT_EQ(platform::fake::AttrAt(23, 22), 0x0F);
  EXPECT_EQ(platform::fake::AttrAt(56, 22), 0x0F);
  EXPECT_EQ(platform::fake::TextAt(57, 22, 22), std::string(22, ' '));
  EXPECT_EQ(platform::fake::TextAt(79, 22, 2), "XX");
}

}  // namespace
