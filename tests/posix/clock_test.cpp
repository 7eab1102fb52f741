#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/hosttime.h"
#include "platform/posix/clock.h"
#include "tests/posix/ports_double.h"

namespace {

platform::pcclock::Reading SimulatedPc() { return {{1999, 7, 14}, {12, 34, 56, 78}}; }

TEST(Clock, ReadsTheSimulatedPcsClockWhileOneRuns) {
  const platform::hostports::ClockSource clock = {"simulated", SimulatedPc};
  const platform::hostports::Simulation simulation = {"LPT_TEST", nullptr, &clock};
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

}  // namespace
