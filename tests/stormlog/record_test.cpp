// RecordEvent on plain fake ports with the clock set per event: the stamp
// rule across events, the day's file and its header.
#include "stormlog/record.h"

#include <gtest/gtest.h>

#include <string>

#include "lptport/outputimages.h"
#include "lptport/portselect.h"
#include "platform/fake/fake.h"
#include "stormlog/receiver.h"
#include "tests/support/dayfile.h"

namespace {

const std::string kHeader = dayfiletest::kHeaderLine;
const std::string kJuly14 = "c:\\Zorodavi\\19990714.GEW";
const std::string kJuly15 = "c:\\Zorodavi\\19990715.GEW";

class RecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::fake::Reset();
    lptport::DataPort = 0x378;
    lptport::StatusPort = 0x379;
    lptport::ControlPort = 0x37A;
    lptport::ControlImage = 0;
    stormlog::StartReceiver();
    stormlog::StartRecording();
    // Error always low; the count reads 0x2A (42) in its two halves, picked
    // by Select-In (control bit 3 set: the line low, the low half), and the
    // reset pulses do not clear it.
    platform::fake::SetPortReader([](uint16_t) -> uint8_t { return (lptport::ControlImage & 0x08) != 0 ? 0xA0 : 0x20; });
  }

  static void EventAt(const platform::CalendarDate& date, const platform::TimeOfDay& time) {
    platform::fake::SetClock(date, time);
    const platform::fake::RunResult result = platform::fake::Run(stormlog::RecordEvent);
    ASSERT_EQ(result.end, platform::fake::RunResult::End::Returned) << result.reportLine;
  }
};

// The fake's clock runs in BIOS ticks, so only readings that fall on a
// tick are set here (15:32:07.44, not .45).
TEST_F(RecordTest, StampsAcrossEventsAndOneHeaderPerFile) {
  EventAt({1999, 7, 14}, {15, 32, 7, 44});
  EventAt({1999, 7, 14}, {15, 32, 7, 44});   // same clock step
  EventAt({1999, 7, 14}, {15, 32, 12, 44});  // equal hundredths, other second: taken as one step
  EventAt({1999, 7, 14}, {15, 32, 12, 49});
  EXPECT_EQ(platform::fake::FileContent(kJuly14), kHeader +
                                            "1999/07/14 @ 15:32:07:440   15.535400  =  42\r\n"
                                            "1999/07/14 @ 15:32:07:451   15.535403  =  42\r\n"
                                            "1999/07/14 @ 15:32:12:462   15.536795  =  42\r\n"
                                            "1999/07/14 @ 15:32:12:490   15.536803  =  42\r\n");
  EXPECT_EQ(platform::fake::TextAt(10, 10, 66), "1999/07/14   15:32:12:490   15.536803    42                      1");
}

TEST_F(RecordTest, ANewDayBeginsANewFile) {
  EventAt({1999, 7, 14}, {23, 59, 59, 94});
  EventAt({1999, 7, 15}, {0, 0, 0, 0});
  EventAt({1999, 7, 15}, {9, 0, 0, 0});
  EXPECT_EQ(platform::fake::FileContent(kJuly14), kHeader + "1999/07/14 @ 23:59:59:940   23.999983  =  42\r\n");
  EXPECT_EQ(platform::fake::FileContent(kJuly15), kHeader +
                                            "1999/07/15 @ 00:00:00:000    0.000000  =  42\r\n"
                                            "1999/07/15 @ 09:00:00:011    9.000003  =  42\r\n");
}

TEST_F(RecordTest, AnExistingFileOfTheDayIsAppendedTo) {
  EventAt({1999, 7, 14}, {15, 32, 7, 44});
  stormlog::StartRecording();  // a new run of the program on the same day
  EventAt({1999, 7, 14}, {15, 40, 0, 46});
  EXPECT_EQ(platform::fake::FileContent(kJuly14), kHeader +
                                            "1999/07/14 @ 15:32:07:440   15.535400  =  42\r\n"
                                            "1999/07/14 @ 15:40:00:460   15.666794  =  42\r\n");
}

}  // namespace
