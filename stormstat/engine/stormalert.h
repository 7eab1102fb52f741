// The alert on the day files: the strikes a DayFollower reads, in true
// time, through the AlertMachine; and what the journal, the hooks, MQTT and
// the web page say about it. The state at start comes from yesterday's and
// today's files, as the follower reads them on its first Update, so a
// restart during a storm neither warns again nor clears. The clock the
// machine runs on never runs ahead of the time that truly passed since the
// last strike was read (a monotonic clock says so), so a system clock set
// forward brings no early all-clear either.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "stormstat/lib/alert.h"
#include "stormstat/engine/live.h"
#include "stormstat/lib/truetime.h"

namespace stormstat {

struct AlertStrike {
  TrueMillis at = 0;
  int strength = 0;
  bool again = false;  // of a file read anew, read before
};

// The alert and the rates at one moment.
struct AlertReport {
  AlertState state = AlertState::Quiet;
  TrueMillis now = 0;
  bool anyStrike = false;     // since yesterday began
  TrueMillis lastStrike = 0;  // when anyStrike
  int lastStrength = 0;
  uint64_t lastMinute = 0;
  uint64_t last10Minutes = 0;
  uint64_t lastHour = 0;
  uint64_t today = 0;
  int strongest = -1;             // of the storm since its warning; -1 before any
  int64_t secondsSinceLast = -1;  // -1: no strike since yesterday began
  int64_t allClearIn = -1;        // seconds, rounded up; -1 outside a storm
};

class StormAlert {
 public:
  // Made before the follower's first Update, so that it is handed every
  // event the follower reads.
  StormAlert(DayFollower& follower, const AlertSettings& settings,
             std::function<int64_t()> monotonic = MonotonicMillis);
  StormAlert(const StormAlert&) = delete;
  StormAlert& operator=(const StormAlert&) = delete;

  struct News {
    std::vector<AlertStrike> strikes;
    std::vector<AlertChange> changes;
    // Of the first call after Resume: the strikes logged while nothing
    // was told, oldest first, and how many older ones the bound left out.
    std::vector<AlertStrike> late;
    uint64_t lateLeftOut = 0;
  };
  // Before the first Update: what the run before told, so that the start
  // tells what it did not (a storm begun or ended meanwhile, the strikes
  // since), and only that. At most `mostLate` of those strikes are kept.
  void Resume(const AlertTold& told, size_t mostLate);
  // After each follower.Update: the strikes read since the last call and the
  // changes they and the clock bring, in order of time. The first call
  // works out the state from what the follower read at its start; it tells
  // nothing but what Resume makes it tell.
  News Update(TrueMillis now);

  const AlertMachine& Machine() const { return machine_; }
  AlertState State() const { return machine_.State(); }
  AlertReport Report(TrueMillis now) const;
  // `now` held back to what the monotonic clock allows since the last
  // read that brought strikes (or the start): the machine's time.
  TrueMillis Steady(TrueMillis now) const;

 private:
  void Take(const AlertStrike& strike, TrueMillis now, News& news);
  void Anchor(TrueMillis now);
  News Start(const std::vector<AlertStrike>& arrived, TrueMillis now);

  DayFollower& follower_;
  AlertMachine machine_;
  std::function<int64_t()> monotonic_;
  TrueMillis anchorTrue_ = 0;
  int64_t anchorMonotonic_ = 0;
  std::vector<AlertStrike> arrived_;
  bool started_ = false;
  bool resumed_ = false;
  AlertTold told_;
  size_t mostLate_ = 0;
  int strongest_ = -1;
  int lastStrength_ = 0;
};

}  // namespace stormstat
