// Storms over days, against a fixture counted by hand: a gap of 30:00 joins,
// 30:01 parts, a night storm is one storm across midnight, --gap changes
// the cut, and the hour repeated at the end of summer time is no gap.
#include "stormstat/lib/storms.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "fixture.h"
#include "stormstat/lib/report.h"

namespace {

using stormstat::Date;
using stormstattest::kHeader;
using stormstattest::Line;
using stormstattest::TempFolder;

using stormstattest::CrLf;

// 14 July: 10:00:00 and 10:10:00 (one storm), 10:40:01 (30:01 later: its
// own), a night storm from 23:50:00 to 00:45:59 on the 15th (its last
// strike exactly 30:00 after the one before), and 01:16:00 (30:01 later).
void WriteNight(const TempFolder& folder) {
  folder.Write("19990714.GEW", CrLf(kHeader) + CrLf(Line(1999, 7, 14, 10, 0, 0, 0, 5)) +
                                   CrLf(Line(1999, 7, 14, 10, 10, 0, 0, 7)) +
                                   CrLf(Line(1999, 7, 14, 10, 40, 1, 0, 3)) +
                                   CrLf(Line(1999, 7, 14, 23, 59, 30, 0, 40)) +  // out of order
                                   CrLf(Line(1999, 7, 14, 23, 50, 0, 0, 20)));
  folder.Write("19990715.GEW", CrLf(kHeader) + CrLf(Line(1999, 7, 15, 0, 15, 0, 0, 10)) +
                                   CrLf(Line(1999, 7, 15, 0, 15, 30, 0, 40)) +
                                   CrLf(Line(1999, 7, 15, 0, 15, 59, 0, 2)) +
                                   CrLf(Line(1999, 7, 15, 0, 45, 59, 0, 9)) +
                                   CrLf(Line(1999, 7, 15, 1, 16, 0, 0, 1)));
}

std::vector<stormstat::Storm> StormsOf(const TempFolder& folder, int gap) {
  std::ostringstream messages;
  stormstat::Diagnostics diagnostics(messages);
  const auto files = stormstat::FindDayFiles({folder.Path()}, {}, diagnostics);
  stormstat::StormFinder finder(gap);
  stormstat::ReadDays(files, diagnostics, finder);
  EXPECT_EQ(messages.str(), "");
  return finder.Storms();
}

TEST(StormsTest, GapsOfOverHalfAnHourPartStormsAndMidnightDoesNot) {
  stormstattest::ZoneForTest zone("UTC0");
  TempFolder folder;
  WriteNight(folder);
  const auto storms = StormsOf(folder, 30);
  ASSERT_EQ(storms.size(), 4u);
  const Date july14{1999, 7, 14}, july15{1999, 7, 15};
  EXPECT_EQ(storms[0].events, 2u);
  EXPECT_EQ(storms[0].Duration(), 10 * 60'000);
  EXPECT_EQ(storms[0].strongest, 7);
  EXPECT_EQ(storms[1].events, 1u);
  EXPECT_EQ(storms[1].Duration(), 0);
  const stormstat::Storm& night = storms[2];
  EXPECT_EQ(night.start.date, july14);
  EXPECT_EQ(night.start.millis, (23 * 60 + 50) * 60'000u);
  EXPECT_EQ(night.end.date, july15);
  EXPECT_EQ(night.end.millis, (45 * 60 + 59) * 1000u);
  EXPECT_EQ(night.events, 6u);
  EXPECT_EQ(night.Duration(), (55 * 60 + 59) * 1000);
  EXPECT_EQ(night.peakCount, 3u);
  EXPECT_EQ(night.peakMinute.date, july15);
  EXPECT_EQ(night.peakMinute.millis, 15 * 60'000u);
  EXPECT_EQ(night.strongest, 40) << "the first of the two 40s";
  EXPECT_EQ(night.strongestAt.date, july14);
  EXPECT_EQ(night.strongestAt.millis, (23 * 3600 + 59 * 60 + 30) * 1000u);
  EXPECT_EQ(storms[3].events, 1u);

  std::ostringstream list;
  stormstat::WriteStormList(list, storms, 30);
  EXPECT_EQ(list.str(),
            "storms (no gap over 30 minutes between strikes)\n"
            "                                                     peak minute  strongest\n"
            "start                end          duration   events     at count  max       at\n"
            "1999-07-14 10:00:00  10:10:00      0:10:00        2  10:00     1    7 10:10:00\n"
            "1999-07-14 10:40:01  10:40:01      0:00:00        1  10:40     1    3 10:40:01\n"
            "1999-07-14 23:50:00  00:45:59+1    0:55:59        6  00:15     3   40 23:59:30\n"
            "1999-07-15 01:16:00  01:16:00      0:00:00        1  01:16     1    1 01:16:00\n"
            "4 storms, 10 events\n");
}

TEST(StormsTest, ALongerGapJoinsWhatTheShorterParts) {
  stormstattest::ZoneForTest zone("UTC0");
  TempFolder folder;
  WriteNight(folder);
  const auto storms = StormsOf(folder, 45);
  ASSERT_EQ(storms.size(), 2u);
  EXPECT_EQ(storms[0].events, 3u);
  EXPECT_EQ(storms[1].events, 7u);
  EXPECT_EQ(StormsOf(folder, 1).size(), 8u) << "only the three of 00:15 share a minute";
}

// 02:55 summer time, then 02:05 after the clock went back: ten minutes,
// one storm of ten minutes, not a gap of an hour and a negative length.
TEST(StormsTest, TheRepeatedHourIsNoGap) {
  stormstattest::ZoneForTest zone(stormstattest::kCentralEurope);
  TempFolder folder;
  folder.Write("20261025.GEW", CrLf(kHeader) + CrLf(Line(2026, 10, 25, 2, 55, 0, 0, 50)) +
                                   CrLf(Line(2026, 10, 25, 2, 5, 0, 0, 60)));
  const auto storms = StormsOf(folder, 30);
  ASSERT_EQ(storms.size(), 1u);
  EXPECT_EQ(storms[0].Duration(), 10 * 60'000);
  EXPECT_EQ(storms[0].end.millis, (2 * 60 + 5) * 60'000u);
  EXPECT_EQ(storms[0].strongest, 60);
}

}  // namespace
