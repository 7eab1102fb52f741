// Months, years and strengths against a fixture counted by hand: storms by
// the month they begin in, days without a file counted within the span,
// the strongest strikes with their times.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "stormstat/front/options.h"
#include "stormstat/lib/periods.h"
#include "stormstat/front/run.h"
#include "stormstat/lib/strengths.h"

namespace {

using stormstattest::kHeader;
using stormstattest::Line;
using stormstattest::TempFolder;

using stormstattest::CrLf;

// 14 July: storms at 10:00 (2 strikes), 10:40:01 (1) and from 23:50 into
// the 15th (6); on the 15th one more at 01:16. A quiet 2 August, a leap
// day with two strikes in one storm.
void WriteDays(const TempFolder& folder) {
  // The gap from 10:10:00 to 10:40:01 is 30 minutes and 1 second, just over the 30 minutes that
  // still join strikes, so 10:40:01 is a storm of its own. The last number of each Line is the
  // strength.
  folder.Write("19990714.GEW", CrLf(kHeader) + CrLf(Line(1999, 7, 14, 10, 0, 0, 0, 5)) +
                                   CrLf(Line(1999, 7, 14, 10, 10, 0, 0, 7)) + CrLf(Line(1999, 7, 14, 10, 40, 1, 0, 3)) +
                                   CrLf(Line(1999, 7, 14, 23, 50, 0, 0, 20)) +
                                   CrLf(Line(1999, 7, 14, 23, 59, 30, 0, 40)));
  // 00:15:59 to 00:45:59 is exactly 30 minutes and stays in the storm that began at 23:50;
  // 00:45:59 to 01:16:00 is a second more and starts a new one. Moving any of these times by a
  // second can change the storm counts below.
  folder.Write("19990715.GEW", CrLf(kHeader) + CrLf(Line(1999, 7, 15, 0, 15, 0, 0, 10)) +
                                   CrLf(Line(1999, 7, 15, 0, 15, 30, 0, 40)) + CrLf(Line(1999, 7, 15, 0, 15, 59, 0, 2)) +
                                   CrLf(Line(1999, 7, 15, 0, 45, 59, 0, 9)) + CrLf(Line(1999, 7, 15, 1, 16, 0, 0, 1)));
  // A header without events: the day counts as one with a file, but not among the days with
  // events.
  folder.Write("19990802.GEW", CrLf(kHeader));
  // The two strikes have the highest and the lowest strength, 127 and 0; the one of 0 still counts
  // as an event.
  folder.Write("20000229.GEW", CrLf(kHeader) + CrLf(Line(2000, 2, 29, 12, 0, 0, 0, 127)) +
                                   CrLf(Line(2000, 2, 29, 12, 0, 30, 0, 0)));
}

// Runs a command line through the parser and the report, and returns what was printed. Anything on
// the error stream fails the test, so the fixture must stay free of bad lines. The checks are
// EXPECT and not ASSERT because gtest's ASSERT macros can only be used in functions that return
// void.
std::string RunStormstat(const std::vector<std::string>& arguments, int expectedCode = 0) {
  stormstat::Options options;
  std::string error;
  EXPECT_TRUE(stormstat::ParseOptions(arguments, options, error)) << error;
  std::ostringstream out, err;
  EXPECT_EQ(stormstat::RunReport(options, out, err), expectedCode) << err.str();
  EXPECT_EQ(err.str(), "");
  return out.str();
}

// Only the first heading line is shared: the second names the period, and its last columns change
// when there is a run log.
constexpr const char* kPeriodHeader =
    "                    storm         strongest       busiest day          days days\n";

// With both ends given, the days before the first file count too: July has 2 days with a file and
// 29 without, 31 in all. The 14th and 15th tie twice, each with 5 events and a strongest strike of
// 40, and the earlier day is the one shown.
TEST(PeriodsTest, MonthsOfASpanWithTheirDaysWithoutFiles) {
  stormstattest::ZoneForTest zone("UTC0");
  TempFolder folder;
  WriteDays(folder);
  EXPECT_EQ(RunStormstat({"--by", "month", "--from", "1999-07-01", "--to", "1999-08-31", folder.Path()}),
            std::string(kPeriodHeader) +
                "month       events   days storms  max on          on          events  file none\n"
                "1999-07         10      2      4   40 1999-07-14  1999-07-14       5     2   29\n"
                "1999-08          0      0      0    -             -                      1   30\n"
                "total           10      2      4   40 1999-07-14  1999-07-14       5     3   59\n");
}

// Without --from and --to the span runs from the first file to the last. 1999 has 171 days from 14
// July, 3 of them with a file, which leaves 168; 2000 has 60 days up to 29 February, which leaves
// 59. In the total, the strongest strike and the busiest day come from different years.
TEST(PeriodsTest, YearsSideBySide) {
  stormstattest::ZoneForTest zone("UTC0");
  TempFolder folder;
  WriteDays(folder);
  EXPECT_EQ(RunStormstat({"--by=year", folder.Path()}),
            std::string(kPeriodHeader) +
                "year        events   days storms  max on          on          events  file none\n"
                "1999            10      2      4   40 1999-07-14  1999-07-14       5     3  168\n"
                "2000             2      1      1  127 2000-02-29  2000-02-29       2     1   59\n"
                "total           12      3      5  127 2000-02-29  1999-07-14       5     4  227\n");
}

// With the run log, days are recorded (a file, or an hour in a run: 14 to
// 20 July) or not recorded, no longer with and without a file.
TEST(PeriodsTest, TheRunLogTellsRecordedDaysFromDaysNotRecorded) {
  stormstattest::ZoneForTest zone("UTC0");
  TempFolder folder;
  WriteDays(folder);
  // The run touches seven days, 14 to 20 July, and the first and last count although it covers
  // only part of them. August's one recorded day is the 2nd, known from its file alone.
  folder.Write("stormlog.runs",
               "1999-07-14T06:00:00+00:00 start LPT1 378h ppdev\n"
               "1999-07-20T12:00:00+00:00 end LPT1 378h F10\n");
  EXPECT_EQ(RunStormstat({"--by", "month", "--from", "1999-07-01", "--to", "1999-08-31", folder.Path()}),
            std::string(kPeriodHeader) +
                "month       events   days storms  max on          on          events  rec.  not\n"
                "1999-07         10      2      4   40 1999-07-14  1999-07-14       5     7   24\n"
                "1999-08          0      0      0    -             -                      1   30\n"
                "total           10      2      4   40 1999-07-14  1999-07-14       5     8   54\n");
}

TEST(StrengthsTest, ClassesOfEightAndTheTenStrongest) {
  stormstattest::ZoneForTest zone("UTC0");
  TempFolder folder;
  WriteDays(folder);
  // --to leaves out the leap day, and with it the strengths 127 and 0, so the ten events of July
  // remain.
  const std::string out = RunStormstat({"--strengths", "--to", "1999-12-31", folder.Path()});
  std::istringstream lines(out);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  // A title, 16 classes of 8 for the strengths 0 to 127, two lines before the list, and the ten
  // strongest.
  ASSERT_EQ(rows.size(), 1u + 16 + 2 + 10);
  EXPECT_EQ(rows[0], "strengths of 10 events, in classes of 8");
  // 5 7 3 2 1 | 10 9 | 20 | 40 40: the largest class is 56 columns wide.
  EXPECT_EQ(rows[1].substr(0, 20), "  0..7           5  ");
  std::string widest;
  for (int i = 0; i < 56; ++i) widest += "█";
  EXPECT_EQ(rows[1].substr(20), widest);
  EXPECT_EQ(rows[2].substr(0, 20), "  8..15          2  ");
  EXPECT_EQ(rows[3].substr(0, 20), " 16..23          1  ");
  // An empty class ends after its count, with no blanks where the bar would be.
  EXPECT_EQ(rows[4], " 24..31          0");
  EXPECT_EQ(rows[6].substr(0, 20), " 40..47          2  ");
  EXPECT_EQ(rows[16], "120..127         0");
  EXPECT_EQ(rows[18], "the 10 strongest");
  // Equal strengths are listed in order of time, so the 40 of the 14th comes before that of the
  // 15th.
  EXPECT_EQ(rows[19], "  1999-07-14 23:59:30.000  40");
  EXPECT_EQ(rows[20], "  1999-07-15 00:15:30.000  40");
  EXPECT_EQ(rows[21], "  1999-07-14 23:50:00.000  20");
  EXPECT_EQ(rows[28], "  1999-07-15 01:16:00.000  1");
}

TEST(StrengthsTest, TheStrongestKeepTheEarliestOfEquals) {
  stormstat::StrengthCounter counter;
  counter.BeginDay({2000, 1, 1});
  // One event a second; the 100s fall on seconds 0, 3, 6 and so on up to 27, which already makes
  // ten.
  for (uint32_t i = 0; i < 30; ++i) {
    stormstat::EventLine event;
    event.date = {2000, 1, 1};
    event.millis = i * 1000;
    event.strength = i % 3 == 0 ? 100 : 50;  // ten of 100, twenty of 50
    counter.Event(event);
  }
  // Stronger than all the others and last to come, so it must take the first place and push out
  // one of the ten 100s.
  stormstat::EventLine last;
  last.date = {2000, 1, 1};
  last.millis = 99'000;
  last.strength = 101;
  counter.Event(last);
  const auto strongest = counter.Strongest();
  ASSERT_EQ(strongest.size(), 10u);
  EXPECT_EQ(strongest[0].strength, 101);
  for (size_t i = 1; i < 10; ++i) {
    EXPECT_EQ(strongest[i].strength, 100);
    // Places 1 to 9 hold the 100s of seconds 0 to 24, so the one pushed out is the latest, at 27
    // seconds.
    EXPECT_EQ(strongest[i].millis, (i - 1) * 3000) << "the earliest nine of the ten 100s";
  }
}

}  // namespace
