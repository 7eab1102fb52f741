#include "platform/pcclock.h"

#include <gtest/gtest.h>

namespace {

using platform::pcclock::Advance;
using platform::pcclock::Reading;

// A tick lasts about 54.9 ms, so 54000 microseconds stay within the first one and 56000 reach the
// second.
TEST(PcClock, HundredthsMoveInTicks) {
  const Reading start{{1999, 7, 14}, {15, 32, 7, 0}};
  // Every reading within one tick is the same; the next tick differs by 5 or 6.
  const auto a = Advance(start, 0).time;
  const auto b = Advance(start, 54000).time;
  const auto c = Advance(start, 56000).time;
  EXPECT_EQ(a.hundredths, b.hundredths);
  // Adding 100 before the remainder keeps the step positive when the hundredths pass a full
  // second, as from 97 to 2.
  const int step = (c.hundredths - a.hundredths + 100) % 100;
  EXPECT_TRUE(step == 5 || step == 6) << step;
}

TEST(PcClock, CalendarRollsOver) {
  struct Case {
    platform::CalendarDate from, to;
  };
  // Of the century years, 2000 has a 29 February and 1900 has not.
  const Case cases[] = {
      {{1999, 7, 14}, {1999, 7, 15}}, {{1999, 12, 31}, {2000, 1, 1}}, {{2000, 2, 28}, {2000, 2, 29}},
      {{1900, 2, 28}, {1900, 3, 1}},  {{2024, 2, 29}, {2024, 3, 1}},  {{1999, 4, 30}, {1999, 5, 1}},
  };
  for (const auto& c : cases) {
    const auto next = platform::pcclock::NextDay(c.from);
    EXPECT_EQ(next.year, c.to.year);
    EXPECT_EQ(next.month, c.to.month);
    EXPECT_EQ(next.day, c.to.day);
  }
}

TEST(PcClock, MidnightCrossingGivesNewDateAndSmallTime) {
  const Reading start{{1999, 7, 14}, {23, 59, 59, 99}};
  const auto later = Advance(start, 200000);
  EXPECT_EQ(later.date.day, 15);
  EXPECT_EQ(later.time.hour, 0);
  EXPECT_EQ(later.time.minute, 0);
}

// Counting in ticks must not round a set time down, which would turn 9:30:00 into 9:29:59.
TEST(PcClock, SetTimeReadsBackUnchangedAtStart) {
  for (uint8_t h : {0, 9, 15, 23}) {
    const Reading start{{1999, 7, 14}, {h, 30, 0, 0}};
    const auto t = Advance(start, 0).time;
    EXPECT_EQ(t.hour, h);
    EXPECT_EQ(t.minute, 30);
    EXPECT_EQ(t.second, 0);
  }
}

// The poll's gaps on DOS: never longer than they were, across midnight too.
TEST(PcClock, GapsBetweenTickReadingsAreLowerBounds) {
  using platform::pcclock::kTicksPerDay;
  using platform::pcclock::MicrosSurelyBetweenTicks;
  const struct {
    uint32_t earlier, later, micros;
  } cases[] = {
      {100, 100, 0},
      {100, 101, 0},  // the two readings may lie a moment apart, across the tick
      {100, 102, 54925},
      {100, 200, 99 * 54925},
      {kTicksPerDay - 1, 0, 0},
      {kTicksPerDay - 1, 2, 2 * 54925},
      {0, kTicksPerDay - 1, UINT32_MAX},  // most of a day: past 32 bits of microseconds
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MicrosSurelyBetweenTicks(c.earlier, c.later), c.micros) << c.earlier << " to " << c.later;
  }
}

}  // namespace
