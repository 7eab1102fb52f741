// The run log on Linux: the stamp's form, the records on disk, their UTC
// offset by the zone's rules, the hourly record and a write that fails.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/posix/runlog.h"
#include "platform/runlog.h"
#include "tests/posix/ports_double.h"

namespace fs = std::filesystem;
using platform::posix::runlog::DaysFromCivil;
using platform::posix::runlog::FormatStamp;

namespace {

std::string Stamp(int64_t localSeconds, int32_t offset) {
  char text[32];
  EXPECT_EQ(FormatStamp(localSeconds, offset, text, sizeof text), 25u);
  return text;
}

int64_t Local(int y, unsigned mo, unsigned d, int h, int mi, int s) {
  return DaysFromCivil(y, mo, d) * 86400 + (h * 60 + mi) * 60 + s;
}

TEST(RunLogStamp, LocalTimeWithItsOffset) {
  struct Case {
    int64_t local;
    int32_t offset;
    const char* text;
  };
  const Case cases[] = {
      {Local(2026, 12, 25, 19, 3, 47), 3600, "2026-12-25T19:03:47+01:00"},
      {Local(2026, 7, 1, 0, 0, 0), 7200, "2026-07-01T00:00:00+02:00"},
      {Local(1999, 12, 31, 23, 59, 59), 0, "1999-12-31T23:59:59+00:00"},
      {Local(2024, 2, 29, 12, 30, 5), -12600, "2024-02-29T12:30:05-03:30"},
      {Local(2000, 3, 1, 6, 0, 0), 19800, "2000-03-01T06:00:00+05:30"},
      {Local(1969, 12, 31, 23, 0, 0), -36000, "1969-12-31T23:00:00-10:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(Stamp(c.local, c.offset), c.text);
  char small[25];
  EXPECT_EQ(FormatStamp(0, 0, small, sizeof small), 0u);
}

// The calendar arithmetic against the C library's, a day every 37 from
// 1900 to 2200.
TEST(RunLogStamp, CalendarAgreesWithTheCLibrary) {
  for (int64_t seconds = -2208988800LL; seconds < 7258118400LL; seconds += 37 * 86400 + 3661) {
    const time_t t = static_cast<time_t>(seconds);
    tm utc{};
    gmtime_r(&t, &utc);
    char expected[32];
    strftime(expected, sizeof expected, "%Y-%m-%dT%H:%M:%S+00:00", &utc);
    ASSERT_EQ(Stamp(seconds, 0), expected);
    ASSERT_EQ(DaysFromCivil(utc.tm_year + 1900, static_cast<unsigned>(utc.tm_mon + 1),
                            static_cast<unsigned>(utc.tm_mday)),
              seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400));
  }
}

class RunLogFile : public testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/posix_runlog_test.XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    drive_ = name;
    fs::create_directory(drive_ / "Zorodavi");
    setenv("LPT_DRIVE_C", drive_.c_str(), 1);
    // Central European rules without the zone files.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    portsdouble::State().simulation = &kSimulatedPcRuns;
  }
  void TearDown() override {
    platform::posix::runlog::End("test over");
    platform::posix::runlog::SetRunningInterval(3600ull * 1000000);
    portsdouble::State().simulation = nullptr;
    fs::remove_all(drive_);
    unsetenv("LPT_DRIVE_C");
    unsetenv("TZ");
    tzset();
  }
  void SetClock(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute) {
    simulatedPc = {{year, month, day}, {hour, minute, 0, 0}};
  }
  static platform::pcclock::Reading ReadSimulatedPc() { return simulatedPc; }
  static inline platform::pcclock::Reading simulatedPc;
  static constexpr platform::hostports::ClockSource kSimulatedPc = {"simulated", ReadSimulatedPc};
  static constexpr platform::hostports::Simulation kSimulatedPcRuns = {"LPT_TEST", nullptr, &kSimulatedPc};
  std::string Runs() {
    std::ifstream file(drive_ / "Zorodavi" / "stormlog.runs", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  fs::path drive_;
};

TEST_F(RunLogFile, StartAndEndAreAppendedWithTheOffsetOfTheirDay) {
  SetClock(2026, 7, 1, 12, 0);
  platform::RunLogStart("c:\\Zorodavi", 2, 0x278);
  EXPECT_TRUE(platform::posix::runlog::Open());
  EXPECT_EQ(Runs(), "2026-07-01T12:00:00+02:00 start LPT2 278h double\n");
  SetClock(2026, 12, 25, 19, 3);
  platform::RunLogEndByKey();
  EXPECT_FALSE(platform::posix::runlog::Open());
  platform::RunLogEndByKey();  // once ended, nothing more
  platform::RunLogStart("c:\\Zorodavi", 1, 0xDC00);
  platform::posix::runlog::End("signal TERM");
  EXPECT_EQ(Runs(),
            "2026-07-01T12:00:00+02:00 start LPT2 278h double\n"
            "2026-12-25T19:03:00+01:00 end LPT2 278h F10\n"
            "2026-12-25T19:03:00+01:00 start LPT1 DC00h double\n"
            "2026-12-25T19:03:00+01:00 end LPT1 DC00h signal TERM\n");
}

// No timing in the checks: passes with an hour to go write nothing, and
// the interval is shortened only for the one pass that must write.
TEST_F(RunLogFile, RunningOnceAnIntervalWhilePassesGoOn) {
  SetClock(2026, 3, 29, 1, 59);
  platform::RunLogStart("c:\\Zorodavi", 1, 0x378);
  platform::RunLogPass();  // an hour to go
  platform::posix::runlog::SetRunningInterval(50000);
  usleep(60000);
  SetClock(2026, 3, 29, 3, 0);  // summer time has begun
  platform::RunLogPass();
  platform::posix::runlog::SetRunningInterval(3600ull * 1000000);
  platform::RunLogPass();
  EXPECT_EQ(Runs(),
            "2026-03-29T01:59:00+01:00 start LPT1 378h double\n"
            "2026-03-29T03:00:00+02:00 running LPT1 378h\n");
}

// The bench's clock knows no summer time: it runs from 01:59:50 into the
// hour the spring change skips, and twice through the hour the autumn
// change repeats. Each stamp is a real local time with its offset, and an
// end never comes before its start.
TEST_F(RunLogFile, ABenchClockThroughTheChangesGivesStampsThatExist) {
  simulatedPc = {{2026, 3, 29}, {1, 59, 50, 0}};
  platform::RunLogStart("c:\\Zorodavi", 1, 0x378);
  simulatedPc = {{2026, 3, 29}, {2, 0, 54, 0}};
  platform::RunLogEndByKey();
  simulatedPc = {{2026, 10, 25}, {2, 50, 0, 0}};
  platform::RunLogStart("c:\\Zorodavi", 1, 0x378);
  simulatedPc = {{2026, 10, 25}, {2, 10, 0, 0}};  // the second pass
  platform::RunLogEndByKey();
  EXPECT_EQ(Runs(),
            "2026-03-29T01:59:50+01:00 start LPT1 378h double\n"
            "2026-03-29T03:00:54+02:00 end LPT1 378h F10\n"
            "2026-10-25T02:50:00+02:00 start LPT1 378h double\n"
            "2026-10-25T02:10:00+01:00 end LPT1 378h F10\n");
}

TEST_F(RunLogFile, SignalEndCarriesTheLastStampOn) {
  SetClock(2026, 12, 31, 23, 59);
  platform::RunLogStart("c:\\Zorodavi", 1, 0x378);
  platform::posix::runlog::EndFromSignal(SIGHUP);
  // The seconds since the start are added on: a second or two on a busy
  // machine.
  const std::string runs = Runs();
  EXPECT_EQ(runs.substr(0, 49), "2026-12-31T23:59:00+01:00 start LPT1 378h double\n");
  EXPECT_EQ(runs.substr(49, 18), "2026-12-31T23:59:0");
  EXPECT_EQ(runs.substr(68), "+01:00 end LPT1 378h signal HUP\n");
}

// A run log that cannot be written stops the program as a day file would,
// with the DOS error number as exit code, and leaves no half line.
TEST_F(RunLogFile, UnwritableRunLogIsARuntimeStop) {
  fs::create_directory(drive_ / "Zorodavi" / "stormlog.runs");
  EXPECT_EXIT(platform::RunLogStart("c:\\Zorodavi", 1, 0x378), testing::ExitedWithCode(5), "");
}

}  // namespace
