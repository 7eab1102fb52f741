/*
 * Checks the bench's emulated PC clock on the fake's virtual time: where it starts, how its
 * hundredths step, and how it crosses midnight. Centiseconds turns readings into one running
 * count, so differences hold across the date change.
 */
#include "tests/bench/bench_fixture.h"

namespace benchtest {
namespace {

using ClockTest = BenchTest;

// Hundredths since 1999-07-14 00:00, for readings on the 14th or 15th.
int64_t Centiseconds(const platform::pcclock::Reading& reading) {
  const platform::TimeOfDay& time = reading.time;
  const int64_t day = reading.date.day - 14;
  return (((day * 24 + time.hour) * 60 + time.minute) * 60 + time.second) * 100 + time.hundredths;
}

TEST_F(ClockTest, StartsAtTheGivenTime) {
  Configure("clock=2024-02-29T08:15:30");
  const platform::pcclock::Reading now = bench::kClock.read();
  EXPECT_EQ(now.date, (platform::CalendarDate{2024, 2, 29}));
  // The reading's own hundredths go into the expected value, so this compares hours, minutes and
  // seconds.
  EXPECT_EQ(now.time, (platform::TimeOfDay{8, 15, 30, now.time.hundredths}));
  EXPECT_LT(now.time.hundredths, 6);  // within the first tick
}

TEST_F(ClockTest, HundredthsAdvanceInBiosTicksAndTheDateRollsOverAtMidnight) {
  Configure("clock=1999-07-14T23:59:58");
  const int64_t start = Centiseconds(bench::kClock.read());
  int64_t last = start;
  uint64_t lastChangeMs = 0;
  int changes = 0;
  for (uint64_t ms = 1; ms <= 3000; ++ms) {
    platform::fake::Advance(1000);
    const int64_t now = Centiseconds(bench::kClock.read());
    if (now == last) continue;
    // A tick is about 54.9 ms, or 5.49 hundredths, so whole hundredths step by 5 or 6.
    ASSERT_TRUE(now - last == 5 || now - last == 6) << "step " << now - last << " at " << ms << " ms";
    // The first change has no earlier one to measure from.
    if (changes > 0) {
      EXPECT_GE(ms - lastChangeMs, 54u);
      EXPECT_LE(ms - lastChangeMs, 56u);
    }
    ++changes;
    last = now;
    lastChangeMs = ms;
  }
  EXPECT_GE(changes, 54);  // 3 s at 18.2 ticks a second
  EXPECT_LE(changes, 55);
  EXPECT_EQ(bench::kClock.read().date.day, 15);
  EXPECT_EQ(bench::kClock.read().time.hour, 0);
  EXPECT_NEAR(static_cast<double>(last - start), 300, 6);
}

}  // namespace
}  // namespace benchtest
