// The live view's model on a clock the test sets: the hour's counts, the
// file that appears late, a line that arrives in two writes, the change of
// day at midnight, a file replaced, and the screen drawn from it all.
#include "stormstat/live.h"

#include <gtest/gtest.h>

#include <string>

#include "fixture.h"

namespace {

using stormstat::Date;
using stormstat::LiveWindow;
using stormstat::WallTime;
using stormstattest::kHeader;
using stormstattest::Line;
using stormstattest::TempFolder;

constexpr uint32_t kMinute = 60'000;
constexpr uint32_t kHour = 60 * kMinute;

TEST(LiveWindowTest, CountsTheLastMinuteTenMinutesAndHour) {
  LiveWindow window;
  const stormstat::WallMillis now = WallTime({2000, 2, 29}, 12 * kHour);
  for (const uint32_t before : {30'000u, 59'999u, 60'000u, 9 * kMinute, 10 * kMinute + 1, 59 * kMinute, 61 * kMinute}) {
    window.Add({now - before, 5});
  }
  window.Add({now - 2 * kMinute, 9});  // out of order
  window.Prune(now);
  EXPECT_EQ(window.CountSince(now, 1), 2u);
  EXPECT_EQ(window.CountSince(now, 10), 5u);
  EXPECT_EQ(window.CountSince(now, 60), 7u);
  const auto minutes = window.PerMinute(now);
  EXPECT_EQ(minutes[59], 2u);  // the minute before now
  EXPECT_EQ(minutes[58], 1u);  // 60.000 s ago
  EXPECT_EQ(minutes[57], 1u);  // the one out of order
  EXPECT_EQ(minutes[0], 1u);   // 59 minutes ago
  EXPECT_EQ(window.LastEvent(), now - 30'000);
  // The last ten stay whatever their age; in order of time.
  ASSERT_EQ(window.Recent().size(), 8u);
  EXPECT_EQ(window.Recent()[0].at, now - 61 * kMinute);
  EXPECT_EQ(window.Recent()[4].strength, 9);
}

TEST(DayFollowerTest, FollowsAFileMadeLateAcrossMidnight) {
  TempFolder folder;
  const std::string crlf = "\r\n";
  folder.Write("20000228.GEW", std::string(kHeader) + crlf + Line(2000, 2, 28, 23, 50, 0, 0, 11) + crlf +
                                   Line(2000, 2, 28, 23, 59, 59, 990, 12) + crlf);
  stormstat::DayFollower follower(folder.Path());
  stormstat::WallMillis now = WallTime({2000, 2, 29}, 10 * kMinute);
  EXPECT_TRUE(follower.Update(now));
  EXPECT_FALSE(follower.FileSeen());
  EXPECT_EQ(follower.Path(), folder / "20000229.GEW");
  EXPECT_EQ(follower.EventsToday(), 0u);
  EXPECT_EQ(follower.Window().CountSince(now, 60), 2u) << "yesterday's last hour";

  // The logger makes the file; its first line comes in two writes.
  folder.Write("20000229.GEW", std::string(kHeader) + crlf + Line(2000, 2, 29, 0, 9, 0, 0, 127).substr(0, 30));
  EXPECT_FALSE(follower.Update(now));
  EXPECT_TRUE(follower.FileSeen());
  folder.Append("20000229.GEW", Line(2000, 2, 29, 0, 9, 0, 0, 127).substr(30) + crlf);
  EXPECT_TRUE(follower.Update(now));
  EXPECT_EQ(follower.EventsToday(), 1u);
  EXPECT_EQ(follower.Window().CountSince(now, 1), 0u);
  EXPECT_EQ(follower.Window().CountSince(now, 10), 1u);
  EXPECT_EQ(follower.Window().CountSince(now, 60), 3u);

  // The last line of the day lands after midnight has passed: it is read
  // before the next day's file is taken.
  folder.Append("20000229.GEW", Line(2000, 2, 29, 23, 59, 59, 900, 1) + crlf);
  now = WallTime({2000, 3, 1}, 500);
  EXPECT_TRUE(follower.Update(now));
  EXPECT_EQ(follower.Path(), folder / "20000301.GEW");
  EXPECT_EQ(follower.EventsToday(), 0u);
  EXPECT_EQ(follower.Window().CountSince(now, 1), 1u);
  EXPECT_EQ(follower.Window().LastEvent(), WallTime({2000, 2, 29}, 24 * kHour - 100));
  EXPECT_EQ(follower.SkippedLines(), 0u) << follower.Messages();
}

TEST(DayFollowerTest, AFileReplacedIsReadAnewAndBadLinesAreKept) {
  TempFolder folder;
  const std::string crlf = "\r\n";
  const stormstat::WallMillis now = WallTime({2000, 2, 29}, 12 * kHour);
  std::string lines = std::string(kHeader) + crlf + "junk" + crlf;
  for (int i = 0; i < 5; ++i) lines += Line(2000, 2, 29, 11, 30 + i, 0, 0, i) + crlf;
  folder.Write("20000229.GEW", lines);
  stormstat::DayFollower follower(folder.Path());
  follower.Update(now);
  EXPECT_EQ(follower.EventsToday(), 5u);
  EXPECT_EQ(follower.SkippedLines(), 1u);

  folder.Write("20000229.GEW", std::string(kHeader) + crlf + Line(2000, 2, 29, 11, 50, 0, 0, 7) + crlf +
                                   "1999/07/14 garbage" + crlf);
  follower.Update(now);
  EXPECT_EQ(follower.EventsToday(), 1u);
  EXPECT_EQ(follower.Window().CountSince(now, 60), 1u);
  EXPECT_EQ(follower.SkippedLines(), 1u) << "the bad line of the file replaced is gone with it";
  EXPECT_EQ(follower.LastMessage(), folder / "20000229.GEW" + ":3: line cut short after 18 characters");
}

TEST(LiveScreenTest, ShowsCountsRateLastStrikesAndTheAllClear) {
  TempFolder folder;
  const std::string crlf = "\r\n";
  std::string lines = std::string(kHeader) + crlf;
  for (int i = 0; i < 12; ++i) lines += Line(2000, 2, 29, 11, 40, i, 0, 100 + i) + crlf;
  folder.Write("20000229.GEW", lines);
  stormstat::DayFollower follower(folder.Path());
  const stormstat::WallMillis now = WallTime({2000, 2, 29}, 11 * kHour + 50 * kMinute + 11'000 + 300);
  follower.Update(now);
  const std::vector<std::string> screen = stormstat::LiveScreen(follower, now);
  ASSERT_LE(screen.size(), 24u);
  EXPECT_EQ(screen[0].substr(screen[0].size() - 19), "2000-02-29 11:50:11");
  EXPECT_EQ(screen[2], "strikes  last minute 0   last 10 minutes 0   last hour 12               today 12");
  EXPECT_EQ(screen[2].size(), 80u);
  // All twelve in the minute ten minutes ago: the full column there.
  EXPECT_EQ(screen[5].substr(0, 7), "   12 |");
  EXPECT_EQ(screen[8].substr(0, 7), "    0 |");
  const std::string full = "█";
  for (int row = 5; row <= 8; ++row) {
    const std::string chart = screen[row].substr(7);
    EXPECT_EQ(chart.find(full), (60 - 11) * std::string(" ").size()) << row;
  }
  EXPECT_EQ(screen[11], "last strike 11:40:11, 0:10:00 ago                             all clear in 20:00");
  EXPECT_EQ(screen[14], "  2000-02-29T11:40:11.000  111            2000-02-29T11:40:06.000  106");
  EXPECT_EQ(screen[18], "  2000-02-29T11:40:07.000  107            2000-02-29T11:40:02.000  102");

  const std::vector<std::string> later = stormstat::LiveScreen(follower, now + 20 * kMinute);
  EXPECT_EQ(later[11], "last strike 11:40:11, 0:30:00 ago                                      ALL CLEAR");
}

}  // namespace
