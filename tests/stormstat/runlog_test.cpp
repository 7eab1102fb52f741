// The logger's run log read back: runs with their ends, a crash bound to
// its last line, words of later versions tolerated, bad lines reported;
// and which hours of a day it covers.
#include "stormstat/lib/runlog.h"

#include "stormstat/lib/coverage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "fixture.h"

namespace {

using stormstat::TrueMillis;

TrueMillis Utc(const stormstat::Date& date, int hour, int minute, int second = 0) {
  return (TrueMillis{stormstat::DayNumber(date)} * 86'400 + (hour * 60 + minute) * 60 + second) * 1000;
}

TEST(RunLogTest, StampsWithTheirOffsets) {
  TrueMillis at = 0;
  ASSERT_TRUE(stormstat::ParseIsoWithOffset("2026-12-25T19:03:47+01:00", at));
  EXPECT_EQ(at, Utc({2026, 12, 25}, 18, 3, 47));
  ASSERT_TRUE(stormstat::ParseIsoWithOffset("2026-10-25T02:10:00-05:30", at));
  EXPECT_EQ(at, Utc({2026, 10, 25}, 7, 40));
  ASSERT_TRUE(stormstat::ParseIsoWithOffset("2026-10-25T02:10:00Z", at));
  EXPECT_EQ(at, Utc({2026, 10, 25}, 2, 10));
  for (const char* bad : {"2026-12-25T19:03:47", "2026-12-25 19:03:47+01:00", "2026-02-30T19:03:47+01:00",
                          "2026-12-25T24:03:47+01:00", "2026-12-25T19:03:47+0100", "x"}) {
    EXPECT_FALSE(stormstat::ParseIsoWithOffset(bad, at)) << bad;
  }
}

TEST(RunLogTest, RunsCrashesAndWordsToCome) {
  stormstattest::ZoneForTest zone("UTC0");
  stormstattest::TempFolder folder;
  folder.Write("stormlog.runs",
               "2026-07-14T08:00:00+02:00 start LPT1 378h ppdev\n"
               "2026-07-14T09:00:00+02:00 running LPT1 378h\n"
               "2026-07-14T09:30:00+02:00 end LPT1 378h F10\n"
               "2026-07-14T12:00:00+02:00 start LPT1 378h direct\n"
               "2026-07-14T13:00:00+02:00 running LPT1 378h\n"
               "2026-07-14T13:30:00+02:00 paused LPT1 378h for a reason to come\n"
               "garbage\n"
               "2026-07-15T01:00:00+02:00 start LPT2 278h bench\n"
               "2026-07-16T03:00:00+02:00 end LPT2 278h signal TERM\n");
  std::ostringstream messages;
  stormstat::Diagnostics diagnostics(messages);
  stormstat::RunLog log;
  log.ReadFolder(folder.Path(), diagnostics);
  ASSERT_TRUE(log.Present());
  EXPECT_EQ(messages.str(), "stormstat: " + folder / "stormlog.runs" + ":7: no time with its UTC offset and a word\n");
  ASSERT_EQ(log.Runs().size(), 3u);
  EXPECT_EQ(log.Runs()[0].from, Utc({2026, 7, 14}, 6, 0));
  EXPECT_EQ(log.Runs()[0].to, Utc({2026, 7, 14}, 7, 30));
  EXPECT_TRUE(log.Runs()[0].ended);
  // No end: the run ends at its last line, the hourly one.
  EXPECT_EQ(log.Runs()[1].to, Utc({2026, 7, 14}, 11, 0));
  EXPECT_FALSE(log.Runs()[1].ended);

  // In UTC: 06:00-07:30 and 10:00-11:00 on the 14th, the 15th from 00:00
  // 23:00 to 01:00 on the 16th.
  const auto hours = log.RecordedHours({2026, 7, 14});
  EXPECT_EQ(stormstat::HoursText(hours), "06-08,10-11,23-24");
  EXPECT_EQ(log.CoverageOf({2026, 7, 14}), stormstat::DayCoverage::Partly);
  EXPECT_EQ(log.CoverageOf({2026, 7, 15}), stormstat::DayCoverage::Recorded);
  EXPECT_EQ(log.CoverageOf({2026, 7, 17}), stormstat::DayCoverage::NotRecorded);

  stormstat::RunLog none;
  none.ReadFolder(folder / "elsewhere", diagnostics);
  EXPECT_FALSE(none.Present());
}

// A record of a missed strike is the logger's too: it ran until then, and
// one whose start was cut off begins a run.
TEST(RunLogTest, MissedRecordsShowTheLoggerRunning) {
  stormstattest::ZoneForTest zone("UTC0");
  stormstattest::TempFolder folder;
  folder.Write("stormlog.runs",
               "2026-07-14T08:00:00Z missed LPT1 378h 42 write\n"
               "2026-07-14T08:10:00Z end LPT1 378h F10\n"
               "2026-07-14T12:00:00Z start LPT1 378h ppdev\n"
               "2026-07-14T13:00:00Z running LPT1 378h\n"
               "2026-07-14T13:40:00Z missed LPT1 378h 9 late\n");
  std::ostringstream messages;
  stormstat::Diagnostics diagnostics(messages);
  stormstat::RunLog log;
  log.ReadFolder(folder.Path(), diagnostics);
  EXPECT_EQ(messages.str(), "");
  ASSERT_EQ(log.Runs().size(), 2u);
  EXPECT_EQ(log.Runs()[0].from, Utc({2026, 7, 14}, 8, 0));
  EXPECT_TRUE(log.Runs()[0].ended);
  EXPECT_EQ(log.Runs()[1].to, Utc({2026, 7, 14}, 13, 40));
  EXPECT_EQ(stormstat::HoursText(log.RecordedHours({2026, 7, 14})), "08-09,12-14");
}

// A day file says the logger ran, whatever the run log says; without a file
// the run log tells recorded, partly and not recorded apart, and without a
// run log such a day is only a day without a file.
TEST(DayCoverTest, FileAndRunLogTogether) {
  stormstattest::ZoneForTest zone("UTC0");
  stormstattest::TempFolder folder;
  folder.Write("stormlog.runs",
               "2026-07-14T06:00:00Z start LPT1 378h ppdev\n"
               "2026-07-15T06:20:00Z end LPT1 378h F10\n");
  std::ostringstream messages;
  stormstat::Diagnostics diagnostics(messages);
  stormstat::RunLog log, none;
  log.ReadFolder(folder.Path(), diagnostics);
  none.ReadFolder(folder / "elsewhere", diagnostics);
  using stormstat::DayRecord;
  const struct {
    const stormstat::RunLog* log;
    stormstat::Date date;
    bool hasFile;
    DayRecord record;
    const char* hours;
  } cases[] = {
      {&log, {2026, 7, 14}, false, DayRecord::Partly, "06-24"},
      {&log, {2026, 7, 14}, true, DayRecord::Partly, "06-24"},
      {&log, {2026, 7, 15}, false, DayRecord::Partly, "00-07"},
      {&log, {2026, 7, 13}, false, DayRecord::NotRecorded, ""},
      // A file outside every run: its hours with events are the caller's.
      {&log, {2026, 7, 13}, true, DayRecord::Partly, ""},
      {&none, {2026, 7, 13}, false, DayRecord::NoFile, ""},
      {&none, {2026, 7, 13}, true, DayRecord::Recorded, "00-24"},
      {nullptr, {2026, 7, 14}, false, DayRecord::NoFile, ""},
  };
  for (const auto& c : cases) {
    const stormstat::DayCover cover = stormstat::CoverOfDay(c.log, c.date, c.hasFile);
    const std::string label = stormstat::IsoDate(c.date) + (c.hasFile ? " with a file" : " without");
    EXPECT_EQ(cover.record, c.record) << label;
    EXPECT_EQ(stormstat::HoursText(cover.hours), c.hours) << label;
  }
  folder.Write("stormlog.runs",
               "2026-07-13T22:00:00Z start LPT1 378h ppdev\n"
               "2026-07-15T00:00:00Z end LPT1 378h F10\n");
  stormstat::RunLog allDay;
  allDay.ReadFolder(folder.Path(), diagnostics);
  EXPECT_EQ(stormstat::CoverOfDay(&allDay, {2026, 7, 14}, false).record, DayRecord::Recorded);
  EXPECT_EQ(stormstat::CoverOfDay(&allDay, {2026, 7, 15}, false).record, DayRecord::NotRecorded);
  EXPECT_EQ(messages.str(), "");
}

// A run without an end whose last line is within the hour (and a little)
// is still running; an older one crashed at its last line; an ended one ended.
TEST(RunLogTest, AnOpenRunIsRunningWhileItsLinesComeHourly) {
  stormstattest::TempFolder folder;
  const TrueMillis last = Utc({2026, 7, 19}, 13, 50);
  const struct {
    const char* lastWord;
    TrueMillis now, to;
  } cases[] = {
      {"running", last + 40 * 60'000, last + 40 * 60'000},
      {"running", last + 65 * 60'000, last + 65 * 60'000},
      {"running", last + 66 * 60'000, last},
      {"end", last + 10 * 60'000, last},
      {"running", last - 60'000, last},
  };
  for (const auto& c : cases) {
    folder.Write("stormlog.runs", "2026-07-19T12:00:00Z start LPT1 378h ppdev\n2026-07-19T13:50:00Z " +
                                      std::string(c.lastWord) + " LPT1 378h" +
                                      (std::string(c.lastWord) == "end" ? " F10\n" : "\n"));
    std::ostringstream messages;
    stormstat::Diagnostics diagnostics(messages);
    stormstat::RunLog log;
    log.ReadFolder(folder.Path(), diagnostics);
    log.TakeOpenRunTo(c.now);
    ASSERT_EQ(log.Runs().size(), 1u);
    EXPECT_EQ(log.Runs()[0].to, c.to) << c.lastWord << " " << (c.now - last) / 60'000 << " minutes later";
  }
}

// What every report reads: the runs of all its folders, the open one run on
// to now, so the hours of today up to now are not taken as missed.
TEST(RunLogTest, ReportsReadEveryFolderAndTheOpenRunToNow) {
  stormstattest::ZoneForTest zone("UTC0");
  stormstattest::TempFolder earlier;
  stormstattest::TempFolder later;
  earlier.Write("stormlog.runs", "2026-07-18T06:00:00Z start LPT1 378h ppdev\n2026-07-18T07:00:00Z end LPT1 378h F10\n");
  later.Write("stormlog.runs", "2026-07-19T12:00:00Z start LPT1 378h ppdev\n2026-07-19T13:00:00Z running LPT1 378h\n");
  std::ostringstream messages;
  stormstat::Diagnostics diagnostics(messages);
  const TrueMillis now = Utc({2026, 7, 19}, 13, 40);
  const stormstat::RunLog log = stormstat::ReadRunLogs({earlier.Path(), later.Path()}, diagnostics, now);
  ASSERT_EQ(log.Runs().size(), 2u);
  EXPECT_EQ(log.Runs()[0].to, Utc({2026, 7, 18}, 7, 0));
  EXPECT_EQ(log.Runs()[1].to, now);
  EXPECT_TRUE(log.RecordedHours({2026, 7, 19})[13]);
  EXPECT_EQ(messages.str(), "");
}

}  // namespace
