// The storm alert: `quiet` until strikes come thick enough, `storm` until
// none has come for a while, `all_clear` until midnight or the next alert.
// Pure: strikes and the clock are handed in as true time (ms since 1970,
// UTC), never as the day files' local times, so that a clock change cannot
// bring the all-clear early; the local day (for midnight) comes from a
// function the caller gives. A restart works the state out again by
// feeding the machine the strikes of yesterday and today and dropping the
// changes that brings.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "stormstat/lib/clock.h"

namespace stormstat {


enum class AlertState { Quiet, Storm, AllClear };

// "quiet", "storm", "all_clear": the words of the journal, the hooks and MQTT.
std::string_view AlertStateName(AlertState state);

constexpr int64_t kSecondMillis = 1000;
constexpr int64_t kMinuteMillis = 60 * kSecondMillis;
constexpr int64_t kHourMillis = 60 * kMinuteMillis;
// The state is worked out from two day files at start, so no span may
// reach further back than a day.
constexpr int64_t kLongestAlertSpan = 24 * kHourMillis;
constexpr int kMostAlertStrikes = 100'000;
// The logger stamps a strike before its line is on disk; an all-clear
// waits this much past its time for a line that may still be on its way,
// and a strike that comes within it keeps the storm.
constexpr int64_t kLineOnItsWay = 2 * kSecondMillis;

struct AlertSettings {
  int strikes = 1;                       // --alert-strikes
  int64_t window = 10 * kMinuteMillis;   // --alert-window
  int64_t clearAfter = 30 * kMinuteMillis;  // --clear-after
};

// "90s", "10m", "2h", or bare seconds ("45") into milliseconds; false for
// anything else, for zero and for more than a day.
bool ParseDuration(std::string_view text, int64_t& millis);
// The shortest of "90s", "10m", "2h" that is exact.
std::string DurationText(int64_t millis);

struct AlertChange {
  AlertState from = AlertState::Quiet;
  AlertState to = AlertState::Quiet;
  // When it happened: the strike that raised the alert, the last strike
  // plus clear-after, or the first time seen on the new day.
  TrueMillis at = 0;
};

// What the alert told before, kept over a restart: the state last
// announced, and the time up to which the strikes were handed on.
struct AlertTold {
  AlertState state = AlertState::Quiet;
  TrueMillis lastStrike = 0;  // 0: nothing known (a first start)
};

class AlertMachine {
 public:
  // Local day number (any count of days that grows by one at each local
  // midnight) of a true time.
  using DayOf = std::function<int64_t(TrueMillis)>;

  AlertMachine(const AlertSettings& settings, DayOf dayOf);

  // A strike at `at` read at `now`, after the changes the clock brings up
  // to `at`. A line may come out of time order: it counts in the window
  // all the same. A strike whose storm would already be over by `now`
  // (read long after it was logged) raises no alert: a warning and its
  // all-clear in one breath help nobody. Without `now`, the strike is
  // taken as read when it happened (the files worked through at start).
  std::vector<AlertChange> Strike(TrueMillis at, TrueMillis now);
  std::vector<AlertChange> Strike(TrueMillis at) { return Strike(at, at); }
  // The changes the clock brings up to `now`: the all-clear once
  // clear-after has passed (and a line could no longer be on its way),
  // quiet once the day of the all-clear is over.
  std::vector<AlertChange> Advance(TrueMillis now);

  AlertState State() const { return state_; }
  // When the state began; 0 for the quiet of the start.
  TrueMillis Since() const { return since_; }
  bool AnyStrike() const { return anyStrike_; }
  TrueMillis LastStrike() const { return lastStrike_; }
  // Milliseconds until the all-clear is due (never below 0); -1 outside a
  // storm.
  int64_t AllClearIn(TrueMillis now) const;
  const AlertSettings& Settings() const { return settings_; }

 private:
  void AdvanceTo(TrueMillis now, std::vector<AlertChange>& changes);
  void Change(AlertState to, TrueMillis at, std::vector<AlertChange>& changes);

  AlertSettings settings_;
  DayOf dayOf_;
  AlertState state_ = AlertState::Quiet;
  TrueMillis since_ = 0;
  bool anyStrike_ = false;
  TrueMillis lastStrike_ = 0;
  // Strikes of the window that ends at the newest strike, oldest first.
  std::deque<TrueMillis> inWindow_;
};

}  // namespace stormstat
