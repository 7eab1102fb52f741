// The live engine: one watch on the day files' folder and one reader that
// turns each appended line into a strike once, the windows and the alert's
// state kept on them, and whoever subscribed (the terminal view, the web's
// streams, the journal, hooks, MQTT) told of each strike and each change
// of state. One loop: between turns it sleeps in poll() on a self-pipe the
// signal handlers write to, the folder watch and the subscribers'
// descriptors, so every front shares one signal handling.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "stormstat/engine/live.h"
#include "stormstat/engine/stormalert.h"

namespace stormstat {

// What one turn brought.
struct LiveNews {
  TrueMillis now = 0;
  bool first = false;    // the turn that read what the files held at start
  bool changed = false;  // anything a view of today shows
  std::vector<AlertStrike> strikes;  // new since the last turn, as read
  std::vector<AlertChange> changes;  // of the alert, in order of time
  AlertReport report;                // at `now`, after them
  // Of the first turn after ResumeAlert: the strikes logged while nothing
  // was told, oldest first, and how many older ones the bound left out.
  std::vector<AlertStrike> late;
  uint64_t lateLeftOut = 0;
};

class LiveSubscriber {
 public:
  virtual ~LiveSubscriber() = default;
  // As the reader goes, under the engine's lock: today's file opened from
  // its start (a new day, or the file replaced or cut back), and each of
  // its events, also those read again.
  virtual void DayOpened(const Date& /*day*/) {}
  virtual void TodayEvent(const LiveEvent& /*event*/) {}
  // After each turn, outside the lock, in the order of subscription.
  virtual void Turned(const LiveNews& /*news*/) {}
  // Ms from `now` within which this subscriber wants the next turn; -1
  // for no wish (a turn comes at least once a second).
  virtual int64_t NextTurnIn(TrueMillis /*now*/) const { return -1; }
  // A descriptor the loop waits on as well (the terminal's keys); -1 none.
  // Readable when it can be read, hung up or failed.
  virtual int Descriptor() const { return -1; }
  virtual void Readable() {}
  // One of the signals the engine was asked to pass on.
  virtual void Signalled(int /*signal*/) {}
};

class LiveEngine {
 public:
  explicit LiveEngine(std::string folder, const AlertSettings& settings = {},
                      std::function<TrueMillis()> clock = TrueNow,
                      std::function<int64_t()> monotonic = MonotonicMillis);
  ~LiveEngine();
  LiveEngine(const LiveEngine&) = delete;
  LiveEngine& operator=(const LiveEngine&) = delete;

  // Before the first turn.
  void Subscribe(LiveSubscriber& subscriber);
  // Before the first turn: what the alert told in the run before, so that
  // the first turn tells what it did not (StormAlert::Resume).
  void ResumeAlert(const AlertTold& told, size_t mostLate) { alert_.Resume(told, mostLate); }

  // One read of the files and one step of the alert at `now`, told to the
  // subscribers. The first reads yesterday's and today's files whole and
  // tells no strike and no change: what was there at start is history.
  LiveNews Turn(TrueMillis now);
  LiveNews Turn() { return Turn(clock_()); }

  // Handlers for `ending` (they end Run) and `told` (passed on to the
  // subscribers); a broken pipe becomes a write's error. False with errno
  // set.
  bool CatchSignals(std::initializer_list<int> ending, std::initializer_list<int> told = {});
  // What the signal would do without the engine's handler (a stop for
  // SIGTSTP), then the handler again.
  static void ActAsDefault(int signal);

  struct Ending {
    int signal = 0;       // 0: Stop, or a failure
    std::string failure;  // what broke the loop; empty after a signal or Stop
  };
  // Turns until an ending signal or Stop.
  Ending Run();
  // From a subscriber: Run returns after this turn.
  void Stop() { stopped_ = true; }

  const std::string& Folder() const { return folder_; }
  const DayFollower& Follower() const { return follower_; }
  const StormAlert& Alert() const { return alert_; }
  // For other threads that read the follower or the alert while Run turns.
  std::unique_lock<std::mutex> Lock() const { return std::unique_lock(mutex_); }

 private:
  int64_t Wait(TrueMillis now) const;

  std::string folder_;
  std::function<TrueMillis()> clock_;
  mutable std::mutex mutex_;
  DayFollower follower_;
  StormAlert alert_;  // hooked into the follower before its first read
  std::vector<LiveSubscriber*> subscribers_;
  int watch_ = -1;
  bool started_ = false;
  bool stopped_ = false;
};

}  // namespace stormstat
