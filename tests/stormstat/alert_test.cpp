// The alert's states on a clock the test sets: the warning, the all-clear
// neither early nor twice, midnight, the threshold and its window, strikes
// read in a batch, and a restart at any moment landing in the state an
// unbroken run has.
#include "stormstat/lib/alert.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using stormstat::AlertChange;
using stormstat::AlertMachine;
using stormstat::AlertSettings;
using stormstat::AlertState;
using stormstat::kHourMillis;
using stormstat::kLineOnItsWay;
using stormstat::kMinuteMillis;
using stormstat::kSecondMillis;
using stormstat::TrueMillis;

// Local time one hour ahead of UTC; midnight falls at 23:00 UTC.
constexpr int64_t kOffset = kHourMillis;
constexpr int64_t kDay = 24 * kHourMillis;
int64_t DayOf(TrueMillis at) { return (at + kOffset) / kDay; }
// 2026-07-14 00:00 local as true time, and a moment of that day.
constexpr TrueMillis kMidnight = 20'648 * kDay - kOffset;
constexpr TrueMillis At(int hour, int minute, int second = 0) {
  return kMidnight + hour * kHourMillis + minute * kMinuteMillis + second * kSecondMillis;
}

std::string Text(const std::vector<AlertChange>& changes) {
  std::string text;
  for (const AlertChange& change : changes) {
    if (!text.empty()) text += ", ";
    text += std::string(stormstat::AlertStateName(change.from)) + "->" +
            std::string(stormstat::AlertStateName(change.to)) + "@" +
            std::to_string((change.at - kMidnight) / kSecondMillis) + "s";
  }
  return text;
}

TEST(AlertMachineTest, WarnsOnceAndClearsNeitherEarlyNorTwice) {
  AlertMachine alert(AlertSettings{}, DayOf);
  EXPECT_EQ(alert.State(), AlertState::Quiet);
  EXPECT_EQ(alert.AllClearIn(At(10, 0)), -1);
  EXPECT_EQ(Text(alert.Advance(At(10, 0))), "");
  EXPECT_EQ(Text(alert.Strike(At(10, 0))), "quiet->storm@36000s");
  EXPECT_EQ(Text(alert.Strike(At(10, 5))), "") << "a second strike is no second warning";
  EXPECT_EQ(alert.AllClearIn(At(10, 20)), 15 * kMinuteMillis);
  EXPECT_EQ(Text(alert.Advance(At(10, 34, 59))), "");
  // Due at 10:35, but a line stamped just before could still be on its way.
  EXPECT_EQ(alert.AllClearIn(At(10, 35)), 0);
  EXPECT_EQ(Text(alert.Advance(At(10, 35) + kLineOnItsWay - 1)), "");
  EXPECT_EQ(Text(alert.Advance(At(10, 35) + kLineOnItsWay)), "storm->all_clear@38100s");
  EXPECT_EQ(alert.State(), AlertState::AllClear);
  EXPECT_EQ(alert.Since(), At(10, 35));
  EXPECT_EQ(alert.AllClearIn(At(10, 36)), -1);
  EXPECT_EQ(Text(alert.Advance(At(12, 0))), "");
  EXPECT_EQ(Text(alert.Advance(At(23, 59, 59))), "");
  EXPECT_EQ(Text(alert.Advance(At(24, 0, 1))), "all_clear->quiet@86401s");
  EXPECT_EQ(Text(alert.Advance(At(24, 0, 2))), "");
  EXPECT_EQ(alert.LastStrike(), At(10, 5));
}

TEST(AlertMachineTest, AStrikeAfterTheAllClearWarnsAgain) {
  AlertMachine alert(AlertSettings{}, DayOf);
  alert.Strike(At(14, 0));
  alert.Advance(At(14, 31));
  EXPECT_EQ(Text(alert.Strike(At(15, 0))), "all_clear->storm@54000s");
}

TEST(AlertMachineTest, AStormOverMidnightIsClearedOnItsOwnDayAndQuietTheNext) {
  AlertMachine alert(AlertSettings{}, DayOf);
  alert.Strike(At(23, 50));
  EXPECT_EQ(Text(alert.Advance(At(24, 0, 1))), "") << "midnight ends no storm";
  EXPECT_EQ(Text(alert.Advance(At(24, 21))), "storm->all_clear@87600s");
  EXPECT_EQ(Text(alert.Advance(At(47, 59))), "");
  EXPECT_EQ(Text(alert.Advance(At(48, 0))), "all_clear->quiet@172800s");
}

TEST(AlertMachineTest, AStrikeReadLateBringsTheChangesInTheirOrder) {
  AlertMachine alert(AlertSettings{}, DayOf);
  alert.Strike(At(9, 0));
  // The reader slept through the all-clear and the midnight: the next
  // strike's own time shows what happened meanwhile. One within the
  // grace keeps the storm: no all-clear and warning in one breath.
  EXPECT_EQ(Text(alert.Strike(At(9, 30) + kLineOnItsWay - 1)), "");
  EXPECT_EQ(Text(alert.Strike(At(10, 0, 5))), "storm->all_clear@36001s, all_clear->storm@36005s");
  EXPECT_EQ(Text(alert.Strike(At(33, 0))), "storm->all_clear@37805s, all_clear->quiet@118800s, quiet->storm@118800s");
}

TEST(AlertMachineTest, TheThresholdCountsOnlyTheStrikesInsideTheWindow) {
  struct Case {
    const char* name;
    int strikes;
    int64_t window;
    std::vector<int> seconds;  // strike times after 12:00
    const char* changes;
  };
  const Case cases[] = {
      {"three in 10 minutes", 3, 10 * kMinuteMillis, {0, 300, 599}, "quiet->storm@43799s"},
      {"the first has left the window", 3, 10 * kMinuteMillis, {0, 300, 600}, ""},
      {"two of three, then the third in time", 3, 10 * kMinuteMillis, {0, 300, 600, 601}, "quiet->storm@43801s"},
      {"one is enough by default", 1, 10 * kMinuteMillis, {5}, "quiet->storm@43205s"},
      {"a short window", 2, 30 * kSecondMillis, {0, 31, 62, 80}, "quiet->storm@43280s"},
  };
  for (const Case& c : cases) {
    AlertMachine alert(AlertSettings{c.strikes, c.window, 30 * kMinuteMillis}, DayOf);
    std::vector<AlertChange> changes;
    for (const int second : c.seconds) {
      for (const AlertChange& change : alert.Strike(At(12, 0, second))) changes.push_back(change);
    }
    EXPECT_EQ(Text(changes), c.changes) << c.name;
  }
}

// Lines come out of time order (a second writer, a clock stepped back)
// and late (a logger catching up): the window counts them by their time,
// and one read after its storm would be over raises nothing.
TEST(AlertMachineTest, LinesOutOfOrderCountAndLinesTooLateRaiseNothing) {
  struct Case {
    const char* name;
    AlertSettings settings;
    std::vector<std::pair<TrueMillis, TrueMillis>> strikes;  // at, read at
    const char* changes;
  };
  const AlertSettings threeInAMinute{3, kMinuteMillis, 30 * kMinuteMillis};
  const AlertSettings one{1, 10 * kMinuteMillis, 30 * kMinuteMillis};
  const Case cases[] = {
      {"three in a minute, out of order",
       threeInAMinute,
       {{At(3, 5, 28), At(3, 5, 28)}, {At(3, 4, 59), At(3, 5, 29)}, {At(3, 5, 10), At(3, 5, 30)}},
       "quiet->storm@11128s"},
      {"the older one left the newest's window",
       AlertSettings{2, 10 * kMinuteMillis, 30 * kMinuteMillis},
       {{At(8, 0), At(8, 0)}, {At(7, 49), At(8, 0, 1)}},
       ""},
      {"read after its all-clear would have come", one, {{At(10, 0), At(10, 31)}}, ""},
      {"read within the all-clear's grace", one, {{At(10, 0), At(10, 30) + kLineOnItsWay - 1}}, "quiet->storm@36000s"},
      {"a late one beside a fresh one", one, {{At(9, 0), At(10, 0)}, {At(10, 0), At(10, 0)}}, "quiet->storm@36000s"},
  };
  for (const Case& c : cases) {
    AlertMachine alert(c.settings, DayOf);
    std::vector<AlertChange> changes;
    for (const auto& [at, read] : c.strikes) {
      for (const AlertChange& change : alert.Strike(at, read)) changes.push_back(change);
    }
    EXPECT_EQ(Text(changes), c.changes) << c.name;
  }
  AlertMachine alert(one, DayOf);
  alert.Strike(At(10, 0), At(11, 0));
  EXPECT_EQ(alert.State(), AlertState::Quiet);
  EXPECT_EQ(alert.LastStrike(), At(10, 0)) << "still the last strike seen";
  EXPECT_EQ(Text(alert.Advance(At(11, 1))), "") << "no all-clear of a storm never told";
}

// Whenever the program is started again, the strikes so far (as the day
// files give them) and the clock bring it to the state an unbroken run has
// at that moment, so nothing is sent twice and nothing is missed later.
TEST(AlertMachineTest, ARestartAtAnyMomentLandsInTheUnbrokenRunsState) {
  std::mt19937 random(27);
  const AlertSettings settings{2, 5 * kMinuteMillis, 20 * kMinuteMillis};
  std::vector<TrueMillis> strikes;
  TrueMillis at = At(20, 0);
  while (strikes.size() < 60) {
    // Bursts and long gaps, over midnight.
    at += (random() % 4 == 0 ? 30 * kMinuteMillis : 0) + static_cast<TrueMillis>(random() % 240'000);
    strikes.push_back(at);
  }
  AlertMachine unbroken(settings, DayOf);
  size_t next = 0;
  int restarts = 0;
  for (TrueMillis now = At(20, 0); now < at + kHourMillis; now += 47 * kSecondMillis) {
    while (next < strikes.size() && strikes[next] <= now) unbroken.Strike(strikes[next++]);
    unbroken.Advance(now);
    AlertMachine restarted(settings, DayOf);
    for (size_t i = 0; i < next; ++i) restarted.Strike(strikes[i]);
    restarted.Advance(now);
    ASSERT_EQ(restarted.State(), unbroken.State()) << (now - kMidnight) / kSecondMillis;
    ASSERT_EQ(restarted.AllClearIn(now), unbroken.AllClearIn(now));
    // The next change of each comes at the same moment.
    EXPECT_EQ(Text(restarted.Advance(now + 20 * kMinuteMillis + kLineOnItsWay)),
              Text(AlertMachine(unbroken).Advance(now + 20 * kMinuteMillis + kLineOnItsWay)));
    ++restarts;
  }
  EXPECT_GT(restarts, 100);
}

TEST(AlertMachineTest, StateNames) {
  EXPECT_EQ(stormstat::AlertStateName(AlertState::Quiet), "quiet");
  EXPECT_EQ(stormstat::AlertStateName(AlertState::Storm), "storm");
  EXPECT_EQ(stormstat::AlertStateName(AlertState::AllClear), "all_clear");
}

TEST(DurationTest, TakesSecondsMinutesAndHoursUpToADay) {
  struct Case {
    const char* text;
    int64_t millis;  // 0: refused
  };
  const Case cases[] = {
      {"3s", 3 * kSecondMillis}, {"45", 45 * kSecondMillis}, {"10m", 10 * kMinuteMillis},
      {"2h", 2 * kHourMillis},   {"24h", 24 * kHourMillis},  {"1440m", 24 * kHourMillis},
      {"90s", 90 * kSecondMillis}, {"25h", 0}, {"86401s", 0}, {"0s", 0}, {"0", 0}, {"", 0}, {"m", 0},
      {"5d", 0}, {"1.5h", 0}, {"-5m", 0}, {"5 m", 0}, {"10mm", 0}, {"9999999999s", 0},
  };
  for (const Case& c : cases) {
    int64_t millis = -1;
    EXPECT_EQ(stormstat::ParseDuration(c.text, millis), c.millis != 0) << c.text;
    if (c.millis != 0) {
      EXPECT_EQ(millis, c.millis) << c.text;
    }
  }
  EXPECT_EQ(stormstat::DurationText(3 * kSecondMillis), "3s");
  EXPECT_EQ(stormstat::DurationText(90 * kSecondMillis), "90s");
  EXPECT_EQ(stormstat::DurationText(30 * kMinuteMillis), "30m");
  EXPECT_EQ(stormstat::DurationText(2 * kHourMillis), "2h");
}

}  // namespace
