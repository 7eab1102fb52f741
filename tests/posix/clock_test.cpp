/*
 * Checks the calendar and time reads against two sources: a simulated PC's fixed clock, and the
 * host's own when no simulation is set. The ports double's shared state selects the source, so the
 * first test sets its simulation pointer and clears it again. The rest exercise the host side,
 * where values change between calls, so they check ranges, order or a window around the reading.
 */
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "platform/hosttime.h"
#include "platform/posix/clock.h"
#include "tests/posix/ports_double.h"

namespace {

platform::pcclock::Reading SimulatedPc() { return {{1999, 7, 14}, {12, 34, 56, 78}}; }

TEST(Clock, ReadsTheSimulatedPcsClockWhileOneRuns) {
  const platform::hostports::ClockSource clock = {"simulated", SimulatedPc};
  const platform::hostports::Simulation simulation = {"LPT_TEST", nullptr, &clock};
  // The double holds only this pointer to a local, so it must be null again before the test
  // returns, or later clock reads would follow a dangling pointer.
  portsdouble::State().simulation = &simulation;
  const platform::CalendarDate date = platform::ReadDate();
  const platform::TimeOfDay time = platform::ReadTime();
  EXPECT_FALSE(platform::posix::clock::ReadsHost());
  portsdouble::State().simulation = nullptr;
  EXPECT_TRUE(platform::posix::clock::ReadsHost());
  EXPECT_EQ(date, (platform::CalendarDate{1999, 7, 14}));
  EXPECT_EQ(time, (platform::TimeOfDay{12, 34, 56, 78}));
}

TEST(Clock, HostClockOtherwise) {
  const platform::CalendarDate date = platform::ReadDate();
  const platform::TimeOfDay time = platform::ReadTime();
  EXPECT_GE(date.year, 2024);
  EXPECT_LE(time.hour, 23);
  EXPECT_LE(time.hundredths, 99);
}

TEST(HostTime, NeverGoesBack) {
  uint64_t last = platform::HostMicros();
  for (int i = 0; i < 1000; ++i) {
    const uint64_t now = platform::HostMicros();
    EXPECT_GE(now, last);
    last = now;
  }
}

time_t RealtimeSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

// The run log's stamps take the offset from the same reading as the time:
// in a zone of its own (5:30 ahead of UTC, no summer time) both agree with
// UTC read around it. Read with the clock the program reads: time() may
// still give the old second when CLOCK_REALTIME has the new one.
TEST(HostTime, LocalTimeComesWithTheOffsetOfItsZone) {
  const char* before = std::getenv("TZ");
  const std::string saved = before != nullptr ? before : "";
  // POSIX counts the TZ offset west of UTC as positive, so -05:30 lies ahead of UTC; tzset makes
  // the change take effect.
  setenv("TZ", "IST-05:30", 1);
  tzset();
  const time_t start = RealtimeSeconds();
  int32_t offset = 0;
  const platform::pcclock::Reading local = platform::HostLocalTimeWithOffset(offset);
  const time_t end = RealtimeSeconds();
  if (before != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
  EXPECT_EQ(offset, 5 * 3600 + 30 * 60);
  bool matched = false;
  // The reading may fall in any second from start to end, so each is tried. Adding the offset
  // before gmtime_r gives local fields: 20:00:00 UTC plus 19800 s is 01:30:00 the next day.
  for (time_t at = start; at <= end; ++at) {
    const time_t shifted = at + offset;
    tm utc{};
    gmtime_r(&shifted, &utc);
    matched = matched || (local.date == platform::CalendarDate{static_cast<uint16_t>(utc.tm_year + 1900),
                                                               static_cast<uint8_t>(utc.tm_mon + 1),
                                                               static_cast<uint8_t>(utc.tm_mday)} &&
                          local.time.hour == utc.tm_hour && local.time.minute == utc.tm_min &&
                          local.time.second == (utc.tm_sec > 59 ? 59 : utc.tm_sec));
  }
  EXPECT_TRUE(matched) << int{local.time.hour} << ":" << int{local.time.minute} << ":" << int{local.time.second};
}

}  // namespace
