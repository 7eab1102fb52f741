#include "tests/bench/bench_fixture.h"

namespace benchtest {
namespace {

using ClockTest = BenchTest;

// Hundredths since 1999-07-14 00:00, for readings on the 14th or 15th.
int64_t Centiseconds(const platform::CalendarDate& date, const platform::TimeOfDay& time) {
  const int64_t day = date.day - 14;
  return (((day * 24 + time.hour) * 60 + time.minute) * 60 + time.second) * 100 + time.hundredths;
}

TEST_F(ClockTest, StartsAtTheGivenTime) {
  Configure("clock=2024-02-29T08:15:30");
  const platform::CalendarDate date = bench::ClockDate();
  const platform::TimeOfDay time = bench::ClockTime();
  EXPECT_EQ(date.year, 2024);
  EXPECT_EQ(date.month, 2);
  EXPECT_EQ(date.day, 29);
  EXPECT_EQ(time.hour, 8);
  EXPECT_EQ(time.minute, 15);
  EXPECT_EQ(time.second, 30);
  EXPECT_LT(time.hundredths, 6);  // within the first tick
}

TEST_F(ClockTest, HundredthsAdvanceInBiosTicksAndTheDateRollsOverAtMidnight) {
  Configure("clock=1999-07-14T23:59:58");
  const int64_t start = Centiseconds(bench::ClockDate(), bench::ClockTime());
  int64_t last = start;
  uint64_t lastChangeMs = 0;
  int changes = 0;
  for (uint64_t ms = 1; ms <= 3000; ++ms) {
    platform::fake::Advance(1000);
    const int64_t now = Centiseconds(bench::ClockDate(), bench::ClockTime());
    if (now == last) continue;
    ASSERT_TRUE(now - last == 5 || now - last == 6) << "step " << now - last << " at " << ms << " ms";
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
  EXPECT_EQ(bench::ClockDate().day, 15);
  EXPECT_EQ(bench::ClockTime().hour, 0);
  EXPECT_NEAR(static_cast<double>(last - start), 300, 6);
}

}  // namespace
}  // namespace benchtest
