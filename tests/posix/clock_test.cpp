#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/hosttime.h"
#include "tests/posix/ports_double.h"

namespace {

TEST(Clock, SimulatedPcClockStandsInWhenTheBackendBringsOne) {
  portsdouble::Ports& ports = portsdouble::State();
  ports.simulatedClock = true;
  ports.simulatedDate = platform::CalendarDate{1999, 7, 14};
  ports.simulatedTime = platform::TimeOfDay{12, 34, 56, 78};
  const platform::CalendarDate date = platform::ReadDate();
  const platform::TimeOfDay time = platform::ReadTime();
  EXPECT_EQ(date.year, 1999);
  EXPECT_EQ(date.month, 7);
  EXPECT_EQ(date.day, 14);
  EXPECT_EQ(time.hour, 12);
  EXPECT_EQ(time.minute, 34);
  EXPECT_EQ(time.second, 56);
  EXPECT_EQ(time.hundredths, 78);
  ports = portsdouble::Ports();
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
