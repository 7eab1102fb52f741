// The live view's model on a clock the test sets: the hour's counts, the
// file that appears late, a line that arrives in two writes, the change of
// day at midnight, a file replaced, the screen drawn from it all, and the
// changes of summer time passing while the view runs or as it starts.
#include "stormstat/engine/live.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "stormstat/engine/engine.h"

namespace {

using stormstat::Date;
using stormstat::LiveWindow;
using stormstat::TrueMillis;
using stormstattest::kHeader;
using stormstattest::Line;
using stormstattest::TempFolder;

constexpr uint32_t kMinute = 60'000;
constexpr uint32_t kHour = 60 * kMinute;

// The true time of a UTC date and time: the tests before the clock changes
// run in UTC, where local and true time agree.
TrueMillis Utc(const Date& date, uint32_t millis) {
  return TrueMillis{stormstat::DayNumber(date)} * stormstat::kMillisPerDay + millis;
}

TEST(LiveWindowTest, CountsTheLastMinuteTenMinutesAndHour) {
  stormstattest::ZoneForTest zone("UTC0");
  LiveWindow window;
  const TrueMillis now = Utc({2000, 2, 29}, 12 * kHour);
  for (const uint32_t before : {30'000u, 59'999u, 60'000u, 9 * kMinute, 10 * kMinute + 1, 59 * kMinute, 61 * kMinute}) {
    window.Add({now - before, {}, 0, 5});
  }
  window.Add({now - 2 * kMinute, {}, 0, 9});  // out of order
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
  stormstattest::ZoneForTest zone("UTC0");
  TempFolder folder;
  const std::string crlf = "\r\n";
  folder.Write("20000228.GEW", std::string(kHeader) + crlf + Line(2000, 2, 28, 23, 50, 0, 0, 11) + crlf +
                                   Line(2000, 2, 28, 23, 59, 59, 990, 12) + crlf);
  stormstat::DayFollower follower(folder.Path());
  TrueMillis now = Utc({2000, 2, 29}, 10 * kMinute);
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
  now = Utc({2000, 3, 1}, 500);
  EXPECT_TRUE(follower.Update(now));
  EXPECT_EQ(follower.Path(), folder / "20000301.GEW");
  EXPECT_EQ(follower.EventsToday(), 0u);
  EXPECT_EQ(follower.Window().CountSince(now, 1), 1u);
  EXPECT_EQ(follower.Window().LastEvent(), Utc({2000, 2, 29}, 24 * kHour - 100));
  EXPECT_EQ(follower.SkippedLines(), 0u) << follower.Messages();
}

TEST(DayFollowerTest, AFileReplacedIsReadAnewAndBadLinesAreKept) {
  stormstattest::ZoneForTest zone("UTC0");
  TempFolder folder;
  const std::string crlf = "\r\n";
  const TrueMillis now = Utc({2000, 2, 29}, 12 * kHour);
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
  stormstattest::ZoneForTest zone("UTC0");
  TempFolder folder;
  const std::string crlf = "\r\n";
  std::string lines = std::string(kHeader) + crlf;
  for (int i = 0; i < 12; ++i) lines += Line(2000, 2, 29, 11, 40, i, 0, 100 + i) + crlf;
  folder.Write("20000229.GEW", lines);
  stormstat::DayFollower follower(folder.Path());
  const TrueMillis now = Utc({2000, 2, 29}, 11 * kHour + 50 * kMinute + 11'000 + 300);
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

// The local times of a zone with summer time, and which true times they
// stand for: the autumn's repeated hour twice, the spring's skipped hour
// not at all.
TEST(ClockTest, LocalTimesAndTheirTrueTimesAcrossBothChanges) {
  stormstattest::ZoneForTest zone(stormstattest::kCentralEurope);
  struct Case {
    Date date;
    uint32_t millis;
    int count;
    TrueMillis first, second;
  };
  const Case cases[] = {
      {{2026, 1, 15}, 12 * kHour, 1, Utc({2026, 1, 15}, 11 * kHour), 0},
      {{2026, 7, 14}, 12 * kHour + 7, 1, Utc({2026, 7, 14}, 10 * kHour + 7), 0},
      {{2026, 3, 29}, 1 * kHour + 59 * kMinute, 1, Utc({2026, 3, 29}, 59 * kMinute), 0},
      {{2026, 3, 29}, 2 * kHour + 30 * kMinute, 0, 0, 0},
      {{2026, 3, 29}, 3 * kHour, 1, Utc({2026, 3, 29}, 1 * kHour), 0},
      {{2026, 10, 25}, 1 * kHour + 59 * kMinute, 1, Utc({2026, 10, 24}, 23 * kHour + 59 * kMinute), 0},
      {{2026, 10, 25}, 2 * kHour + 30 * kMinute, 2, Utc({2026, 10, 25}, 30 * kMinute),
       Utc({2026, 10, 25}, 1 * kHour + 30 * kMinute)},
      {{2026, 10, 25}, 3 * kHour, 1, Utc({2026, 10, 25}, 2 * kHour), 0},
  };
  for (const Case& c : cases) {
    const stormstat::Readings readings = stormstat::ReadingsOf(c.date, c.millis);
    SCOPED_TRACE(stormstat::IsoDate(c.date) + " " + std::to_string(c.millis));
    ASSERT_EQ(readings.count, c.count);
    if (c.count > 0) {
      EXPECT_EQ(readings.at[0], c.first);
    }
    if (c.count > 1) {
      EXPECT_EQ(readings.at[1], c.second);
    }
    for (int i = 0; i < readings.count; ++i) {
      const stormstat::LocalTime back = stormstat::LocalOf(readings.at[i]);
      EXPECT_EQ(back.date, c.date);
      EXPECT_EQ(back.millis, c.millis);
    }
  }
  EXPECT_EQ(stormstat::LocalOf(Utc({2026, 10, 25}, 30 * kMinute)).offsetSeconds, 7200);
  EXPECT_EQ(stormstat::LocalOf(Utc({2026, 10, 25}, 90 * kMinute)).offsetSeconds, 3600);
  // The second pass runs from the change for the hour the clock went back;
  // only the day of the change has one.
  TrueMillis from = 0, to = 0;
  ASSERT_TRUE(stormstat::SecondPassSpan({2026, 10, 25}, from, to));
  EXPECT_EQ(from, Utc({2026, 10, 25}, 1 * kHour));
  EXPECT_EQ(to, Utc({2026, 10, 25}, 2 * kHour));
  for (const Date day : {Date{2026, 10, 24}, Date{2026, 10, 26}, Date{2026, 3, 29}, Date{2026, 7, 1}}) {
    EXPECT_FALSE(stormstat::SecondPassSpan(day, from, to)) << stormstat::IsoDate(day);
  }

  // Of the repeated hour's two, a time read now is the later one not ahead
  // of now; times read in order from a file follow the one before.
  const Date autumn{2026, 10, 25};
  const uint32_t twoThirty = 2 * kHour + 30 * kMinute;
  EXPECT_EQ(stormstat::TrueOfLocal(autumn, twoThirty, Utc(autumn, 45 * kMinute)), Utc(autumn, 30 * kMinute));
  EXPECT_EQ(stormstat::TrueOfLocal(autumn, twoThirty, Utc(autumn, 2 * kHour)), Utc(autumn, 90 * kMinute));
  EXPECT_EQ(stormstat::TrueOfLocalAfter(autumn, twoThirty, Utc(autumn, 0)), Utc(autumn, 30 * kMinute));
  EXPECT_EQ(stormstat::TrueOfLocalAfter(autumn, twoThirty, Utc(autumn, 50 * kMinute)), Utc(autumn, 90 * kMinute));
  // A skipped time, where mktime puts it: an hour on, by the old offset.
  EXPECT_EQ(stormstat::TrueOfLocal({2026, 3, 29}, 2 * kHour + 30 * kMinute, Utc({2026, 3, 30}, 0)),
            Utc({2026, 3, 29}, 1 * kHour + 30 * kMinute));
}

std::string AllClearLine(const std::vector<std::string>& screen) { return screen.size() > 11 ? screen[11] : ""; }

// Spring: four strikes before 02:00, the clock jumps to 03:00, and 25
// minutes later by the clock on the wall (an hour and 25 by its face) the
// storm is still in the last hour and the all-clear 5 minutes off.
TEST(LiveClockChangeTest, TheSpringChangeGivesNoEarlyAllClear) {
  stormstattest::ZoneForTest zone(stormstattest::kCentralEurope);
  TempFolder folder;
  std::string lines = std::string(kHeader) + "\r\n";
  for (const int minute : {50, 55, 58, 59}) lines += Line(2026, 3, 29, 1, minute, 0, 0, 40 + minute) + "\r\n";
  folder.Write("20260329.GEW", lines);
  stormstat::DayFollower follower(folder.Path());
  TrueMillis now = Utc({2026, 3, 29}, 59 * kMinute + 30'000);  // 01:59:30 local
  follower.Update(now);
  EXPECT_EQ(AllClearLine(stormstat::LiveScreen(follower, now)),
            "last strike 01:59:00, 0:00:30 ago                             all clear in 29:30");

  now = Utc({2026, 3, 29}, 1 * kHour + 24 * kMinute);  // 03:24 local
  follower.Update(now);
  const std::vector<std::string> screen = stormstat::LiveScreen(follower, now);
  EXPECT_EQ(screen[0].substr(screen[0].size() - 19), "2026-03-29 03:24:00");
  EXPECT_EQ(screen[2], "strikes  last minute 0   last 10 minutes 0   last hour 4                 today 4");
  EXPECT_EQ(AllClearLine(screen), "last strike 01:59:00, 0:25:00 ago                             all clear in 05:00");
  const stormstat::LiveReading reading = stormstat::ReadLive(follower, now);
  EXPECT_FALSE(reading.allClear);
  EXPECT_EQ(reading.allClearIn, 5 * kMinute);
  EXPECT_EQ(reading.perMinute[59 - 34], 1u) << "01:50 local is 34 minutes back";
  EXPECT_EQ(stormstat::ReadLive(follower, now + 5 * kMinute).allClear, true);
}

// Autumn: a strike at 02:50 summer time, the clock goes back to 02:00, and
// at 02:05 by its face the strike is 15 minutes ago; one at 02:10 of the
// second pass is the newest, and a view started now reads both right.
TEST(LiveClockChangeTest, TheAutumnChangeCountsTheRepeatedHourOnce) {
  stormstattest::ZoneForTest zone(stormstattest::kCentralEurope);
  TempFolder folder;
  const Date autumn{2026, 10, 25};
  folder.Write("20261025.GEW", std::string(kHeader) + "\r\n" + Line(2026, 10, 25, 2, 50, 0, 0, 90) + "\r\n");
  stormstat::DayFollower follower(folder.Path());
  TrueMillis now = Utc(autumn, 51 * kMinute);  // 02:51 summer time
  follower.Update(now);
  EXPECT_EQ(stormstat::ReadLive(follower, now).sinceLast, kMinute);

  EXPECT_EQ(stormstat::LiveScreen(follower, now)[19], "") << "the first pass is not marked";

  // The repeated hour's times of the second pass carry the reports' mark,
  // and the note under the strikes says what it means.
  const std::string note = "* 02:00-03:00 of 2026-10-25 the second time, after summer time ended (+01:00)";
  now = Utc(autumn, 65 * kMinute);  // 02:05 winter time
  follower.Update(now);
  std::vector<std::string> screen = stormstat::LiveScreen(follower, now);
  EXPECT_EQ(screen[0].substr(screen[0].size() - 20), "2026-10-25 02:05:00*");
  EXPECT_EQ(AllClearLine(screen), "last strike 02:50:00, 0:15:00 ago                             all clear in 15:00");
  EXPECT_EQ(screen[19], note);

  folder.Append("20261025.GEW", Line(2026, 10, 25, 2, 10, 0, 0, 20) + "\r\n");
  now = Utc(autumn, 72 * kMinute);  // 02:12 winter time
  follower.Update(now);
  screen = stormstat::LiveScreen(follower, now);
  EXPECT_EQ(screen[2], "strikes  last minute 0   last 10 minutes 1   last hour 2                 today 2");
  EXPECT_EQ(AllClearLine(screen), "last strike 02:10:00*, 0:02:00 ago                            all clear in 28:00");
  EXPECT_EQ(screen[14], "  2026-10-25T02:10:00.000*  20");
  EXPECT_EQ(screen[15], "  2026-10-25T02:50:00.000   90");
  EXPECT_EQ(screen[19], note);
  EXPECT_EQ(screen.size(), 22u);

  // An hour on, the clock is past the repeated hour: the strike of its
  // second pass keeps its mark, and the note with it.
  now = Utc(autumn, 2 * kHour + 20 * kMinute);  // 03:20 winter time
  follower.Update(now);
  EXPECT_EQ(stormstat::LiveScreen(follower, now)[14], "  2026-10-25T02:10:00.000*  20");
  EXPECT_EQ(stormstat::LiveScreen(follower, now)[19], note);
  now = Utc(autumn, 72 * kMinute);

  stormstat::DayFollower fresh(folder.Path());
  fresh.Update(now);
  EXPECT_EQ(stormstat::LiveScreen(fresh, now), screen);
}

// The autumn's repeated hour read live: a line's pass follows from the
// file's order, and for a line that came since the last look, from the
// clock of that look; a view started in either pass reads the file as one
// that ran all along.
TEST(LiveClockChangeTest, TheRepeatedHoursLinesFallInThePassTheFileAndTheClockSay) {
  stormstattest::ZoneForTest zone(stormstattest::kCentralEurope);
  const Date autumn{2026, 10, 25};
  const auto summer = [&](int hour, int minute) { return Utc(autumn, (hour - 2) * kHour + minute * kMinute); };
  const auto winter = [&](int hour, int minute) { return Utc(autumn, (hour - 1) * kHour + minute * kMinute); };
  TrueMillis now = summer(2, 56);
  const auto engineOn = [&](const std::string& folder) {
    return std::make_unique<stormstat::LiveEngine>(folder, stormstat::AlertSettings{}, [&] { return now; },
                                                   [&] { return now; });
  };
  const std::string header = std::string(kHeader) + "\r\n";

  // Started at 02:56 summer time on a file of 02:00 and 02:55: both of the
  // first pass (the second is still an hour ahead).
  TempFolder folder;
  folder.Write("20261025.GEW", header + Line(2026, 10, 25, 2, 0, 0, 0, 10) + "\r\n" +
                                   Line(2026, 10, 25, 2, 55, 0, 0, 99) + "\r\n");
  const auto engine = engineOn(folder.Path());
  engine->Turn(now);
  std::vector<std::string> screen = stormstat::LiveScreen(engine->Follower(), now);
  EXPECT_EQ(screen[2], "strikes  last minute 0   last 10 minutes 1   last hour 2                 today 2");
  EXPECT_EQ(AllClearLine(screen), "last strike 02:55:00, 0:01:00 ago                             all clear in 29:00");
  for (const std::string& line : screen) EXPECT_EQ(line.find('*'), std::string::npos) << line;
  EXPECT_EQ(engine->Alert().Machine().Since(), summer(2, 55)) << "the storm since 02:55, not 02:00";

  // 02:05 of the second pass, appended while it is 02:06 winter time.
  now = winter(2, 6);
  engine->Turn(now);
  folder.Append("20261025.GEW", Line(2026, 10, 25, 2, 5, 0, 0, 7) + "\r\n");
  engine->Turn(now);
  screen = stormstat::LiveScreen(engine->Follower(), now);
  EXPECT_EQ(AllClearLine(screen), "last strike 02:05:00*, 0:01:00 ago                            all clear in 29:00");
  EXPECT_EQ(engine->Alert().Machine().LastStrike(), winter(2, 5));

  // Started anew at 02:10 winter time: the file going back in time within
  // the hour is the second pass.
  now = winter(2, 10);
  const auto fresh = engineOn(folder.Path());
  fresh->Turn(now);
  screen = stormstat::LiveScreen(fresh->Follower(), now);
  EXPECT_EQ(screen[2], "strikes  last minute 0   last 10 minutes 1   last hour 2                 today 3");
  EXPECT_EQ(AllClearLine(screen), "last strike 02:05:00*, 0:05:00 ago                            all clear in 25:00");

  // No line of the hour in its first pass: one that comes at 02:06 winter
  // time is of the second, whatever the file's order would allow.
  TempFolder quiet;
  now = winter(2, 5);
  quiet.Write("20261025.GEW", header + Line(2026, 10, 25, 1, 30, 0, 0, 5) + "\r\n");
  const auto late = engineOn(quiet.Path());
  late->Turn(now);
  quiet.Append("20261025.GEW", Line(2026, 10, 25, 2, 5, 30, 0, 6) + "\r\n");
  now = winter(2, 6);
  late->Turn(now);
  EXPECT_EQ(stormstat::ReadLive(late->Follower(), now).sinceLast, 30'000);
  EXPECT_EQ(stormstat::ReadLive(late->Follower(), now).last10Minutes, 1u);
}

// Started in the repeated hour's second pass: the file's order puts its
// last lines of that hour in the first pass, an hour before they came; the
// file's modification time, the logger's last write, says which pass.
TEST(LiveClockChangeTest, AStartPutsTheFilesLastLinesInThePassItsModificationTimeSays) {
  stormstattest::ZoneForTest zone(stormstattest::kCentralEurope);
  const TrueMillis midnightUtc = Utc({2026, 10, 25}, 0);
  const auto summer = [&](int hour, int minute) { return midnightUtc + (hour - 2) * TrueMillis{kHour} + minute * kMinute; };
  const auto winter = [&](int hour, int minute) { return midnightUtc + (hour - 1) * TrueMillis{kHour} + minute * kMinute; };
  constexpr TrueMillis kHalfMinute = 30'000;
  const std::string header = std::string(kHeader) + "\r\n";
  // "hh:mm" an event of 2026-10-25, "+..." a line still open, anything
  // else a bad line.
  const auto file = [&](const std::vector<std::string>& lines) {
    std::string text = header;
    for (const std::string& line : lines) {
      if (line[0] == '+') {
        text += line.substr(1);
      } else if (line.size() == 5 && line[2] == ':') {
        text += Line(2026, 10, 25, std::stoi(line.substr(0, 2)), std::stoi(line.substr(3)), 0, 0, 50) + "\r\n";
      } else {
        text += line + "\r\n";
      }
    }
    return text;
  };
  TrueMillis now = 0;
  const auto engineOn = [&](const std::string& folder) {
    return std::make_unique<stormstat::LiveEngine>(folder, stormstat::AlertSettings{}, [&] { return now; },
                                                   [&] { return now; });
  };
  const auto touch = [](const std::string& path, TrueMillis at) {
    const timespec times[2] = {{at / 1000, 0}, {at / 1000, (at % 1000) * 1'000'000}};
    return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
  };

  // The case seen: 02:05 of the second pass, written then, read at 02:10.
  {
    TempFolder folder;
    ASSERT_TRUE(touch(folder.Write("20261025.GEW", file({"02:05"})), winter(2, 5) + kHalfMinute));
    now = winter(2, 10);
    const auto engine = engineOn(folder.Path());
    engine->Turn(now);
    const std::vector<std::string> screen = stormstat::LiveScreen(engine->Follower(), now);
    EXPECT_EQ(screen[2], "strikes  last minute 0   last 10 minutes 1   last hour 1                 today 1");
    EXPECT_EQ(AllClearLine(screen), "last strike 02:05:00*, 0:05:00 ago                            all clear in 25:00");
    EXPECT_EQ(engine->Alert().State(), stormstat::AlertState::Storm);
    EXPECT_EQ(engine->Alert().Machine().LastStrike(), winter(2, 5));
  }

  const struct {
    const char* what;
    std::vector<std::string> lines;
    TrueMillis modified, now;
    std::vector<TrueMillis> expected;  // the lines' true times, oldest first
    bool yesterday = false;            // read at the next day's start
  } cases[] = {
      {"a storm going forward: the run at the end moves, the line before it stays",
       {"01:30", "02:05", "02:06"}, winter(2, 6) + kHalfMinute, winter(2, 10),
       {summer(1, 30), winter(2, 5), winter(2, 6)}},
      {"going back within the hour: the order tells already", {"02:50", "02:05"}, winter(2, 5) + kHalfMinute,
       winter(2, 10), {summer(2, 50), winter(2, 5)}},
      {"written in the first pass, just after the line", {"02:05"}, summer(2, 5) + kHalfMinute, winter(2, 10),
       {summer(2, 5)}},
      {"written just before the clock went back", {"02:00"}, summer(2, 58), winter(2, 10), {summer(2, 0)}},
      {"written before the line's second pass came", {"02:30"}, winter(2, 10), winter(2, 40), {summer(2, 30)}},
      {"the second pass ahead of the clock", {"02:30"}, winter(2, 30), winter(2, 3), {summer(2, 30)}},
      {"a time ahead of the clock counts as now", {"02:05"}, winter(4, 0), winter(2, 10), {winter(2, 5)}},
      {"touched within the hour after the second pass", {"02:05"}, winter(2, 40), winter(2, 45), {winter(2, 5)}},
      {"touched more than an hour after the second pass", {"02:05"}, winter(3, 20), winter(3, 30), {summer(2, 5)}},
      {"a line after the hour: the file's end tells nothing of the run", {"02:05", "03:10"},
       winter(3, 10) + kHalfMinute, winter(3, 15), {summer(2, 5), winter(3, 10)}},
      {"a bad line after the run", {"02:05", "junk"}, winter(2, 5) + kHalfMinute, winter(2, 10), {summer(2, 5)}},
      {"a line still being written after the run", {"02:05", "+2026/10/25 @ 02:06"}, winter(2, 6), winter(2, 10),
       {summer(2, 5)}},
      {"yesterday's file", {"01:30", "02:05"}, winter(2, 5) + kHalfMinute, winter(24, 30),
       {summer(1, 30), winter(2, 5)}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    ASSERT_TRUE(touch(folder.Write("20261025.GEW", file(c.lines)), c.modified));
    now = c.now;
    const auto engine = engineOn(folder.Path());
    engine->Turn(now);
    std::vector<TrueMillis> times;
    for (const stormstat::LiveEvent& event : engine->Follower().Window().Recent()) times.push_back(event.at);
    EXPECT_EQ(times, c.expected);
    EXPECT_EQ(engine->Follower().EventsToday(), c.yesterday ? 0u : c.expected.size());
  }
}

// Today's file that is no file is not waited on, and said once for what it
// is, as the reports say it; the screen says why it reads nothing (the
// message above is seen only once the view has ended).
TEST(DayFollowerTest, AnOddFileForTodayIsNotWaitedOnAndSaidForWhatItIs) {
  const struct {
    const char* what;
    int (*make)(const char* path);
    const char* message;
  } cases[] = {
      {"a named pipe", [](const char* path) { return mkfifo(path, 0600); },
       "not a regular file (a named pipe): not read"},
      {"a folder", [](const char* path) { return mkdir(path, 0700); }, "Is a directory"},
      {"a dangling link", [](const char* path) { return symlink("gone.GEW", path); },
       "a link to gone.GEW, which is missing: not read"},
      {"a link to itself", [](const char* path) { return symlink("20000229.GEW", path); },
       "Too many levels of symbolic links"},
      {"an unreadable file",
       [](const char* path) {
         const int fd = creat(path, 0);
         return fd < 0 ? -1 : close(fd);
       },
       "Permission denied"},
  };
  stormstattest::ZoneForTest zone("UTC0");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string(c.what) == "an unreadable file" && geteuid() == 0) continue;  // root reads it all the same
    TempFolder folder;
    ASSERT_EQ(c.make((folder / "20000229.GEW").c_str()), 0);
    stormstat::DayFollower follower(folder.Path());
    const TrueMillis now = Utc({2000, 2, 29}, 12 * kHour);
    follower.Update(now);
    follower.Update(now + 1000);
    EXPECT_FALSE(follower.FileSeen());
    EXPECT_EQ(follower.Messages(), "stormstat: " + folder / "20000229.GEW" + ": " + c.message + "\n");
    const std::vector<std::string> screen = stormstat::LiveScreen(follower, now + 1000);
    const std::string& why = screen[screen.size() - 2];
    const std::string message = c.message;
    EXPECT_TRUE(why.size() >= message.size() && why.compare(why.size() - message.size(), message.size(), message) == 0)
        << "the row: " << why;
  }
}

// Links whose targets are missing, for yesterday's and today's files: each
// said once, as a link; today's read once the logger writes its target.
TEST(DayFollowerTest, ALinkToAMissingFileIsSaidOnceAndFollowedWhenItComes) {
  stormstattest::ZoneForTest zone("UTC0");
  TempFolder folder;
  ASSERT_EQ(symlink("gone.GEW", (folder / "20000228.GEW").c_str()), 0);
  ASSERT_EQ(symlink("later.GEW", (folder / "20000229.GEW").c_str()), 0);
  stormstat::DayFollower follower(folder.Path());
  const TrueMillis now = Utc({2000, 2, 29}, 12 * kHour);
  follower.Update(now);
  follower.Update(now + 1000);
  EXPECT_FALSE(follower.FileSeen());
  EXPECT_EQ(follower.Messages(), "stormstat: " + folder / "20000228.GEW" + ": a link to gone.GEW, which is missing: not read\n" +
                                     "stormstat: " + folder / "20000229.GEW" +
                                     ": a link to later.GEW, which is missing: not read\n");
  folder.Write("later.GEW", std::string(kHeader) + "\r\n" + Line(2000, 2, 29, 11, 59, 0, 0, 50) + "\r\n");
  EXPECT_TRUE(follower.Update(now + 2000));
  EXPECT_EQ(follower.EventsToday(), 1u);
}

// Written anew in place (truncated, not renamed over) and longer than
// before: the same inode and no shrinking, yet another file.
TEST(DayFollowerTest, AFileRewrittenInPlaceIsReadAnew) {
  stormstattest::ZoneForTest zone("UTC0");
  TempFolder folder;
  const std::string crlf = "\r\n";
  const TrueMillis now = Utc({2000, 2, 29}, 12 * kHour);
  const std::string path = folder.Write("20000229.GEW", std::string(kHeader) + crlf + Line(2000, 2, 29, 8, 0, 0, 0, 1) + crlf);
  stormstat::DayFollower follower(folder.Path());
  follower.Update(now);
  EXPECT_EQ(follower.EventsToday(), 1u);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << kHeader << crlf << Line(2000, 2, 29, 11, 0, 0, 0, 2) << crlf << Line(2000, 2, 29, 11, 58, 0, 0, 3) << crlf;
  }
  follower.Update(now);
  EXPECT_EQ(follower.EventsToday(), 2u);
  EXPECT_EQ(follower.Window().CountSince(now, 10), 1u);
  EXPECT_EQ(follower.SkippedLines(), 0u) << follower.Messages();
}

}  // namespace
