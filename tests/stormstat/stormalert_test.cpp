// The alert on real day files: a restart during a storm, after its
// all-clear and just after midnight, and the spring clock change that
// would bring the all-clear an hour early on the files' local times.
#include "stormstat/engine/stormalert.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using stormstat::AlertSettings;
using stormstat::AlertState;
using stormstat::DayFollower;
using stormstat::kMinuteMillis;
using stormstat::kSecondMillis;
using stormstat::StormAlert;
using stormstat::TrueMillis;
using stormstattest::kHeader;
using stormstattest::Line;
using stormstattest::TempFolder;

// Central European time with its changes, by rule, without tzdata.
class CentralEuropeanTime : public ::testing::Test {
 protected:
  // Whether TZ was set is kept apart from its value, so TearDown can tell an unset variable from
  // an empty one.
  void SetUp() override {
    const char* old = getenv("TZ");
    hadZone_ = old != nullptr;
    // Copied into a string because the pointer from getenv may no longer hold once setenv changes
    // the variable.
    if (hadZone_) oldZone_ = old;
    // In a POSIX rule the sign is reversed: CET-1 is UTC + 1. Week 5 means the last Sunday of the
    // month; the spring change takes the default 02:00, the autumn one is at 03:00 summer time.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
  }
  void TearDown() override {
    if (hadZone_) {
      setenv("TZ", oldZone_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // Read again after the restore, or later tests in this process would keep the Central European
    // rule.
    tzset();
  }

  // UTC as true time.
  static TrueMillis Utc(int year, int month, int day, int hour, int minute, int second = 0) {
    // Widened to 64 bits before the multiplication: 25 days in milliseconds already pass the range
    // of a signed 32-bit number.
    const int64_t days = stormstat::DayNumber({year, month, day});
    return ((days * 24 + hour) * 60 + minute) * kMinuteMillis + second * kSecondMillis;
  }

  // A program started at `now`: the follower's first look, and the alert's.
  // Its monotonic clock runs with the true one unless a test sets the
  // system clock apart.
  struct Program {
    explicit Program(const std::string& folder, TrueMillis now, const AlertSettings& settings = {})
        : monotonic(now), follower(folder), alert(follower, settings, [this] { return monotonic; }) {
      // The follower looks first, as the alert gets only the time and finds the strikes through
      // the follower. The alert's first answer is kept in `first`, so tests can check what a start
      // tells.
      follower.Update(now);
      first = alert.Update(now);
    }
    StormAlert::News Tick(TrueMillis now) { return Tick(now, now); }
    // Sets the monotonic clock before either update, since the alert reads it through the
    // callback. Tests that move the system clock pass two readings that differ.
    StormAlert::News Tick(TrueMillis now, int64_t monotonicNow) {
      monotonic = monotonicNow;
      follower.Update(now);
      return alert.Update(now);
    }
    // Members are initialized in this order: the clock and the follower must stand before the
    // alert that is built on them. The alert's callback holds this object's address, so a Program
    // must not be copied or moved.
    int64_t monotonic;
    DayFollower follower;
    StormAlert alert;
    StormAlert::News first;
  };

  // Ends each line with CR LF, so callers pass bare lines; those that append to the file later add
  // the ending themselves.
  static std::string Day(std::initializer_list<std::string> lines) {
    std::string text = std::string(kHeader) + "\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }

 private:
  bool hadZone_ = false;
  std::string oldZone_;
};

TEST_F(CentralEuropeanTime, ARestartDuringAStormNeitherWarnsAgainNorClears) {
  TempFolder folder;
  // Summer: local time is UTC + 2.
  folder.Write("20260714.GEW", Day({Line(2026, 7, 14, 15, 0, 0, 0, 20), Line(2026, 7, 14, 15, 20, 0, 0, 90),
                                    Line(2026, 7, 14, 15, 25, 0, 0, 40)}));
  // 15:40 local, a quarter of an hour after the last strike. With no Resume before it, the first
  // update takes up the storm silently.
  Program program(folder.Path(), Utc(2026, 7, 14, 13, 40));
  EXPECT_TRUE(program.first.changes.empty());
  EXPECT_TRUE(program.first.strikes.empty());
  EXPECT_EQ(program.alert.State(), AlertState::Storm);
  const stormstat::AlertReport report = program.alert.Report(Utc(2026, 7, 14, 13, 40));
  // The all-clear is due 30 minutes after the last strike: 15:25 + 0:30 is 15:55, and 15 minutes
  // of that remain at 15:40.
  EXPECT_EQ(report.allClearIn, 15 * 60);
  EXPECT_EQ(report.secondsSinceLast, 15 * 60);
  EXPECT_EQ(report.strongest, 90);
  EXPECT_EQ(report.lastStrength, 40);
  EXPECT_EQ(report.today, 3u);
  EXPECT_EQ(report.lastHour, 3u);
  EXPECT_EQ(report.last10Minutes, 0u);
  // The live view shows the alert's state and countdown.
  const auto screen = stormstat::LiveScreen(program.follower, Utc(2026, 7, 14, 13, 40), &program.alert.Machine());
  ASSERT_GT(screen.size(), 11u);
  EXPECT_EQ(screen[11], "last strike 15:25:00, 0:15:00 ago                      STORM, all clear in 15:00");

  // 25 minutes after the 15:25 strike, so still five short of the all-clear.
  EXPECT_TRUE(program.Tick(Utc(2026, 7, 14, 13, 50)).changes.empty());
  folder.Append("20260714.GEW", Line(2026, 7, 14, 15, 51, 0, 0, 7) + "\r\n");
  const StormAlert::News strike = program.Tick(Utc(2026, 7, 14, 13, 51, 1));
  ASSERT_EQ(strike.strikes.size(), 1u);
  EXPECT_EQ(strike.strikes[0].at, Utc(2026, 7, 14, 13, 51));
  EXPECT_EQ(strike.strikes[0].strength, 7);
  EXPECT_TRUE(strike.changes.empty()) << "no second warning";
  // The strike of 13:51 UTC restarted the wait, which now ends at 14:21. The change carries that
  // due time, not the 14:21:03 at which the look was taken.
  const StormAlert::News clear = program.Tick(Utc(2026, 7, 14, 14, 21, 3));
  ASSERT_EQ(clear.changes.size(), 1u);
  EXPECT_EQ(clear.changes[0].to, AlertState::AllClear);
  EXPECT_EQ(clear.changes[0].at, Utc(2026, 7, 14, 14, 21));

  // Started again after the all-clear: all clear, told nothing.
  Program again(folder.Path(), Utc(2026, 7, 14, 15, 0));
  EXPECT_EQ(again.alert.State(), AlertState::AllClear);
  EXPECT_EQ(stormstat::LiveScreen(again.follower, Utc(2026, 7, 14, 15, 0), &again.alert.Machine())[11].substr(70),
            " ALL CLEAR");
  EXPECT_TRUE(again.first.changes.empty());
  EXPECT_TRUE(again.Tick(Utc(2026, 7, 14, 15, 1)).changes.empty());
}

TEST_F(CentralEuropeanTime, ARestartJustAfterMidnightKeepsYesterdaysStorm) {
  TempFolder folder;
  folder.Write("20260714.GEW", Day({Line(2026, 7, 14, 23, 55, 0, 0, 60)}));
  Program program(folder.Path(), Utc(2026, 7, 14, 22, 5));  // 00:05 local on the 15th
  EXPECT_EQ(program.alert.State(), AlertState::Storm);
  // The count for today follows the local date, so the strike of 23:55 is out of it while its
  // storm still goes on.
  EXPECT_EQ(program.alert.Report(Utc(2026, 7, 14, 22, 5)).today, 0u);
  const StormAlert::News clear = program.Tick(Utc(2026, 7, 14, 22, 26));
  ASSERT_EQ(clear.changes.size(), 1u);
  EXPECT_EQ(clear.changes[0].to, AlertState::AllClear);
  // Quiet once the day of the all-clear is over.
  EXPECT_TRUE(program.Tick(Utc(2026, 7, 15, 21, 59)).changes.empty());
  // The all-clear came at 00:25 local on the 15th, so the day that has to end is the 15th:
  // 22:00:01 UTC is one second into the 16th.
  const StormAlert::News quiet = program.Tick(Utc(2026, 7, 15, 22, 0, 1));
  ASSERT_EQ(quiet.changes.size(), 1u);
  EXPECT_EQ(quiet.changes[0].to, AlertState::Quiet);
}

TEST_F(CentralEuropeanTime, TheSpringChangeBringsNoEarlyAllClear) {
  TempFolder folder;
  // 01:50 CET is 00:50 UTC; at 01:00 UTC the clocks jump from 02:00 to
  // 03:00, so 03:25 local is only 35 minutes after the strike.
  folder.Write("20260329.GEW", Day({Line(2026, 3, 29, 1, 50, 0, 0, 30)}));
  Program program(folder.Path(), Utc(2026, 3, 29, 0, 55));
  EXPECT_EQ(program.alert.State(), AlertState::Storm);
  EXPECT_TRUE(program.Tick(Utc(2026, 3, 29, 1, 19)).changes.empty()) << "03:19 local: 29 minutes of true time";
  EXPECT_EQ(program.alert.Report(Utc(2026, 3, 29, 1, 19)).allClearIn, 60);
  // 00:50 + 0:30 is 01:20 UTC, or 03:20 local. Subtracting local times would give 70 minutes at
  // the very moment of the change, only ten minutes after the strike.
  const StormAlert::News clear = program.Tick(Utc(2026, 3, 29, 1, 20, 3));
  ASSERT_EQ(clear.changes.size(), 1u);
  EXPECT_EQ(clear.changes[0].at, Utc(2026, 3, 29, 1, 20));
}

TEST_F(CentralEuropeanTime, ASystemClockSetForwardBringsNoEarlyAllClear) {
  TempFolder folder;
  folder.Write("20260714.GEW", Day({Line(2026, 7, 14, 15, 0, 0, 0, 20)}));
  Program program(folder.Path(), Utc(2026, 7, 14, 13, 0, 1));
  EXPECT_EQ(program.alert.State(), AlertState::Storm);
  // Five minutes on, the clock is set forward by an hour.
  const int64_t started = program.monotonic;
  EXPECT_TRUE(program.Tick(Utc(2026, 7, 14, 14, 5), started + 5 * kMinuteMillis).changes.empty());
  EXPECT_EQ(program.alert.State(), AlertState::Storm);
  // The strike was one second old at the start and five minutes have run since on the monotonic
  // clock: 30:00 - 5:00 - 0:01 leaves 1499 seconds, though the system clock reads 65 minutes past
  // the strike.
  EXPECT_EQ(program.alert.Report(Utc(2026, 7, 14, 14, 5)).allClearIn, 25 * 60 - 1);
  EXPECT_TRUE(program.Tick(Utc(2026, 7, 14, 14, 29), started + 29 * kMinuteMillis).changes.empty());
  const StormAlert::News clear =
      program.Tick(Utc(2026, 7, 14, 14, 30, 4), started + 30 * kMinuteMillis + 3 * kSecondMillis);
  ASSERT_EQ(clear.changes.size(), 1u);
  EXPECT_EQ(clear.changes[0].to, AlertState::AllClear);

  // The next strike is stamped by the clock as it now stands, and the
  // all-clear after it comes on that clock.
  folder.Append("20260714.GEW", Line(2026, 7, 14, 16, 40, 0, 0, 9) + "\r\n");
  const int64_t later = started + 40 * kMinuteMillis;
  EXPECT_EQ(program.Tick(Utc(2026, 7, 14, 14, 40, 1), later).changes.size(), 1u);
  // Exactly 30:00 after the strike of 14:40:00 UTC, as the look before was one second after it.
  // The storm still stands at that point; the all-clear shows in the look three seconds later.
  EXPECT_TRUE(program.Tick(Utc(2026, 7, 14, 15, 10), later + 30 * kMinuteMillis - kSecondMillis).changes.empty());
  EXPECT_EQ(program.Tick(Utc(2026, 7, 14, 15, 10, 3), later + 30 * kMinuteMillis + 2 * kSecondMillis).changes.size(),
            1u);
}

// What the run before told, against what the files say now: a storm begun
// or ended meanwhile is told once, with the strikes after the last told.
TEST_F(CentralEuropeanTime, AStartTellsWhatHappenedWhileNothingRan) {
  TempFolder folder;
  folder.Write("20260714.GEW", Day({Line(2026, 7, 14, 15, 20, 0, 0, 1), Line(2026, 7, 14, 15, 21, 0, 500, 2),
                                    Line(2026, 7, 14, 15, 22, 0, 0, 3)}));
  struct Case {
    const char* name;
    stormstat::AlertTold told;
    TrueMillis start;
    // The most late strikes to tell. When there are more, the oldest are dropped and counted in
    // `leftOut`: with a bound of 2, strikes 1, 2, 3 give {2, 3} and 1 left out.
    size_t mostLate;
    const char* changes;  // from->to
    std::vector<int> late;  // strengths, oldest first
    uint64_t leftOut;
  };
  // The told time is inclusive: told up to 13:20 UTC, the strike of 15:20:00 local is not
  // repeated. A storm that came and went unseen gives one change, quiet to all clear, not two. A
  // told time of 0 stands for no earlier run.
  const Case cases[] = {
      {"a storm begun while down", {AlertState::Quiet, Utc(2026, 7, 14, 13, 10)}, Utc(2026, 7, 14, 13, 25), 10,
       "quiet->storm", {1, 2, 3}, 0},
      {"only the strikes after the last told", {AlertState::Quiet, Utc(2026, 7, 14, 13, 20)}, Utc(2026, 7, 14, 13, 25),
       10, "quiet->storm", {2, 3}, 0},
      {"more than the bound: the newest", {AlertState::Quiet, Utc(2026, 7, 14, 13, 10)}, Utc(2026, 7, 14, 13, 25), 2,
       "quiet->storm", {2, 3}, 1},
      {"the same storm", {AlertState::Storm, Utc(2026, 7, 14, 13, 22)}, Utc(2026, 7, 14, 13, 25), 10, "", {}, 0},
      {"a storm ended while down", {AlertState::Storm, Utc(2026, 7, 14, 13, 22)}, Utc(2026, 7, 14, 14, 0), 10,
       "storm->all_clear", {}, 0},
      {"a whole storm while down", {AlertState::Quiet, Utc(2026, 7, 14, 13, 0)}, Utc(2026, 7, 14, 14, 0), 10,
       "quiet->all_clear", {1, 2, 3}, 0},
      {"a first start knows of no strike told", {AlertState::Quiet, 0}, Utc(2026, 7, 14, 13, 25), 10, "quiet->storm",
       {}, 0},
      // Nobody was warned of it: no all-clear either.
      {"a first start after a storm that ended", {AlertState::Quiet, 0}, Utc(2026, 7, 14, 14, 0), 10, "", {}, 0},
  };
  for (const Case& c : cases) {
    DayFollower follower(folder.Path());
    StormAlert alert(follower, AlertSettings{}, [&c] { return c.start; });
    // Must come before the first update, which is the one that compares the told state with the
    // files and hands out the late strikes.
    alert.Resume(c.told, c.mostLate);
    follower.Update(c.start);
    const StormAlert::News news = alert.Update(c.start);
    std::string changes;
    // Joined without a separator, so a second, unexpected change would also make the comparison
    // fail.
    for (const auto& change : news.changes) {
      changes += std::string(stormstat::AlertStateName(change.from)) + "->" +
                 std::string(stormstat::AlertStateName(change.to));
    }
    EXPECT_EQ(changes, c.changes) << c.name;
    std::vector<int> late;
    for (const auto& strike : news.late) late.push_back(strike.strength);
    EXPECT_EQ(late, c.late) << c.name;
    EXPECT_EQ(news.lateLeftOut, c.leftOut) << c.name;
    EXPECT_TRUE(news.strikes.empty()) << c.name << ": the start's strikes are no news";
  }
}

TEST_F(CentralEuropeanTime, AFileReplacedByACopyWithMoreTellsOnlyTheNewLines) {
  TempFolder folder;
  const std::string first = Line(2026, 7, 14, 15, 0, 0, 0, 20), second = Line(2026, 7, 14, 15, 1, 0, 0, 21);
  folder.Write("20260714.GEW", Day({first}));
  Program program(folder.Path(), Utc(2026, 7, 14, 13, 0, 30));
  folder.Append("20260714.GEW", second + "\r\n");
  ASSERT_EQ(program.Tick(Utc(2026, 7, 14, 13, 1, 1)).strikes.size(), 1u);
  folder.Write("copy", Day({first, second, Line(2026, 7, 14, 15, 2, 0, 0, 22)}));
  // The rename puts a different file under the day's name in one step, unlike Append, which grows
  // the same file. The follower has to recognize the two lines it has already read.
  ASSERT_EQ(rename((folder / "copy").c_str(), (folder / "20260714.GEW").c_str()), 0);
  const StormAlert::News news = program.Tick(Utc(2026, 7, 14, 13, 2, 1));
  ASSERT_EQ(news.strikes.size(), 1u);
  EXPECT_EQ(news.strikes[0].strength, 22);
  // Three, not five: the two lines the copy repeats are not counted again.
  EXPECT_EQ(program.alert.Report(Utc(2026, 7, 14, 13, 2, 1)).today, 3u);
}

TEST_F(CentralEuropeanTime, TheAutumnChangeTakesAnHourGivenTwiceAsItsLaterReading) {
  // 02:30 comes at 00:30 UTC (summer time) and again at 01:30 UTC.
  EXPECT_EQ(stormstat::TrueTimeOfWall(stormstat::WallTime({2026, 10, 25}, (2 * 60 + 30) * 60'000)),
            Utc(2026, 10, 25, 1, 30));
  // 03:30 comes only once that day, after the change, so it is plain winter time: UTC + 1.
  EXPECT_EQ(stormstat::TrueTimeOfWall(stormstat::WallTime({2026, 10, 25}, (3 * 60 + 30) * 60'000)),
            Utc(2026, 10, 25, 2, 30));
  EXPECT_EQ(stormstat::TrueTimeOfWall(stormstat::WallTime({2026, 7, 14}, 12 * 60 * 60'000 + 250)),
            Utc(2026, 7, 14, 10, 0) + 250);
  // The 999 milliseconds are cut off, not rounded up to the next second.
  EXPECT_EQ(stormstat::IsoWithOffset(Utc(2026, 7, 14, 10, 0, 7) + 999), "2026-07-14T12:00:07+02:00");
  EXPECT_EQ(stormstat::IsoWithOffset(Utc(2026, 12, 25, 23, 30)), "2026-12-26T00:30:00+01:00");
  EXPECT_EQ(stormstat::LocalDayOf(Utc(2026, 12, 25, 23, 30)), stormstat::DayNumber({2026, 12, 26}));
}

}  // namespace
