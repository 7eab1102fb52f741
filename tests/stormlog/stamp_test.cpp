/*
 * Checks how the log's stamps, texts and columns come out of clock readings, each against a table
 * of expected values. A reading in hundredths goes through TakeMilliStamp with the memory of its
 * run, the stamp and the clock fields go into TimeText, and EventLine joins the result with date
 * and strength. Readings have to be passed in the order of the events, since each stamp can depend
 * on the one before.
 */
#include "stormlog/stamp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::CalendarDate;
using platform::TimeOfDay;

std::string Str(lpt::TextView text) { return std::string(text.chars, text.length); }

struct StampCase {
  const char* name;
  std::vector<uint8_t> hundredths;  // readings of consecutive events of one run
  std::vector<int16_t> stamps;
};

// A changed reading gives ten times the hundredths, a repeated one the last stamp plus 11. Only
// the reading just before counts, so 45 after 50 is 450 again.
TEST(MilliStampTest, FollowsTheClockStepRule) {
  const StampCase cases[] = {
      {"second event in one clock step", {45, 45}, {450, 461}},
      {"a run of one step, then the next step", {45, 45, 45, 50}, {450, 461, 472, 500}},
      // No previous event: 0 must not be taken as "same as the last reading".
      {"first event of a run at reading 0", {0, 0}, {0, 11}},
      {"back to an earlier reading", {45, 50, 45}, {450, 500, 450}},
      {"past the end of the second", {99, 99}, {990, 1001}},
  };
  for (const StampCase& c : cases) {
    // A new memory starts a new run. Carried over from the first case, reading 45 with stamp 461
    // would make the second case begin at 472 instead of 450.
    stormlog::StampMemory memory;
    std::vector<int16_t> got;
    for (uint8_t h : c.hundredths) got.push_back(stormlog::TakeMilliStamp(memory, h));
    EXPECT_EQ(got, c.stamps) << c.name;
  }
}

TEST(MilliStampTest, SaturatesInsteadOfTurningNegative) {
  stormlog::StampMemory memory;
  int16_t stamp = 0;
  // From 990 the stamp gains 11 per call: call 2889 gives 32758, and the next step would pass the
  // int16_t limit. The calls after that show it stays at 32767.
  for (int i = 0; i < 4000; ++i) stamp = stormlog::TakeMilliStamp(memory, 99);
  EXPECT_EQ(stamp, 32767);
  EXPECT_EQ(Str(stormlog::TimeText({23, 59, 59, 99}, stamp)).substr(0, 12), "23:59:59:999");
}

struct TimeCase {
  TimeOfDay time;
  int16_t milliStamp;
  const char* text;
};

TEST(TimeTextTest, ClockFieldsMillisecondsAndHours) {
  // The fraction of the second comes from the stamp, not the hundredths: 45 with stamp 461 prints
  // 461.
  const TimeCase cases[] = {
      {{15, 32, 7, 45}, 450, "15:32:07:450   15.535403"},
      {{15, 32, 7, 45}, 461, "15:32:07:461   15.535406"},
      {{9, 30, 0, 0}, 0, "09:30:00:000    9.500000"},
      {{0, 0, 0, 0}, 0, "00:00:00:000    0.000000"},
      {{0, 0, 0, 0}, 7, "00:00:00:007    0.000002"},
      // 9 ms is exactly 2.5 millionths of an hour: rounded up.
      {{0, 0, 0, 0}, 9, "00:00:00:009    0.000003"},
      {{23, 59, 59, 99}, 990, "23:59:59:990   23.999997"},
      // The field keeps three columns; the hours value counts the whole stamp.
      {{23, 59, 59, 99}, 1001, "23:59:59:999   24.000000"},
      {{12, 0, 0, 99}, 1012, "12:00:00:999   12.000281"},
  };
  for (const TimeCase& c : cases) {
    EXPECT_EQ(Str(stormlog::TimeText(c.time, c.milliStamp)), c.text) << c.text;
  }
}

TEST(EventLineTest, ColumnsOfTheLogLine) {
  const lpt::Text date = stormlog::DateText({1999, 7, 14});
  const std::string line =
      Str(stormlog::EventLine(date, stormlog::TimeText({15, 32, 7, 45}, 450), stormlog::StrengthText(42)));
  EXPECT_EQ(line, "1999/07/14 @ 15:32:07:450   15.535403  =  42");
  EXPECT_EQ(line.substr(10, 3), " @ ");
  EXPECT_EQ(line.substr(13, 12), "15:32:07:450");
  EXPECT_EQ(line.substr(27, 10), " 15.535403");
  EXPECT_EQ(line.substr(37, 5), "  =  ");

  // The strength stands last and unpadded, so its one to three digits shift no other column.
  const struct {
    uint8_t strength;
    const char* line;
  } ends[] = {
      {0, "1999/07/14 @ 09:30:00:000    9.500000  =  0"},
      {127, "1999/07/14 @ 09:30:00:000    9.500000  =  127"},
  };
  for (const auto& e : ends) {
    EXPECT_EQ(Str(stormlog::EventLine(date, stormlog::TimeText({9, 30, 0, 0}, 0), stormlog::StrengthText(e.strength))),
              e.line);
  }
}

TEST(EventLineTest, DateAndFileNameHaveLeadingZeros) {
  EXPECT_EQ(Str(stormlog::DateText({2000, 1, 5})), "2000/01/05");
  EXPECT_EQ(Str(stormlog::LogFileName({2000, 1, 5})), "c:\\Zorodavi\\20000105.GEW");
  EXPECT_EQ(Str(stormlog::LogFileName({1999, 12, 31})), "c:\\Zorodavi\\19991231.GEW");
}

TEST(EventLineTest, HeaderColumns) {
  const std::string header = Str(stormlog::kLogHeader);
  // Staerke starts at 42 and has seven letters, so the header ends with it and holds no line end.
  EXPECT_EQ(header.size(), 49u);
  EXPECT_EQ(header.find("Uhrzeit"), 13u);
  EXPECT_EQ(header.find("in h"), 28u);
  EXPECT_EQ(header.find("Staerke"), 42u);
}

TEST(TimeForDateTest, TheTimeOfTheSameSideOfMidnightAsTheDate) {
  const CalendarDate july14{1999, 7, 14}, july15{1999, 7, 15};
  const struct {
    const char* what;
    TimeOfDay before, after;
    CalendarDate date, dateAfter;
    TimeOfDay expected;
  } cases[] = {
      {"one tick later", {15, 32, 7, 45}, {15, 32, 7, 50}, july14, july14, {15, 32, 7, 45}},
      {"same reading", {15, 32, 7, 45}, {15, 32, 7, 45}, july14, july14, {15, 32, 7, 45}},
      {"date read after midnight", {23, 59, 59, 99}, {0, 0, 0, 0}, july15, july15, {0, 0, 0, 0}},
      // Yesterday's date with today's first second would put the event a
      // day too early into yesterday's file.
      {"date read before midnight", {23, 59, 59, 99}, {0, 0, 0, 0}, july14, july15, {23, 59, 59, 99}},
      {"midnight after both readings", {23, 59, 59, 94}, {23, 59, 59, 99}, july14, july15, {23, 59, 59, 94}},
  };
  // Only the third case takes the later time: the clock wrapped between the readings and the date
  // already was the new day's. A date that still changes afterwards belongs to the first reading.
  for (const auto& c : cases) {
    const TimeOfDay got = stormlog::TimeForDate(c.before, c.after, c.date, c.dateAfter);
    EXPECT_EQ(Str(stormlog::TimeText(got, 0)), Str(stormlog::TimeText(c.expected, 0))) << c.what;
  }
}

}  // namespace
