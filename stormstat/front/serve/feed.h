// The live state the web page shows, as the engine reads today's day file
// while it grows: the counts, the last strikes, today's hours, and every
// new strike numbered for the event streams. Shared by the server's
// threads under the engine's lock: the engine's turns update it, any
// number of threads read it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "stormstat/lib/alert.h"
#include "stormstat/lib/daystats.h"
#include "stormstat/lib/strengths.h"
#include "stormstat/engine/engine.h"
#include "stormstat/front/serve/runlog.h"

namespace stormstat::serve {

// Strikes kept for streams that are behind; one further behind starts anew.
constexpr size_t kStrikesKept = 4096;

struct Strike {
  uint64_t seq = 0;
  TrueMillis at = 0;
  int strength = 0;
};

// How far ahead a snapshot says which strikes leave its windows, so that
// a page counts them down on its own clock between snapshots.
constexpr TrueMillis kExpiryHorizon = 20'000;

struct NowState {
  TrueMillis now = 0;
  AlertReport report;  // the alert's state and the counts, as MQTT has them
  std::string file;    // YYYYMMDD.GEW
  std::string zone;               // the time zone's abbreviation at `now` ("CET")
  int64_t clearAfterSeconds = 0;  // the all-clear setting
  bool fileSeen = false;
  uint64_t badLines = 0;
  LoggerState logger = LoggerState::Unknown;
  // The run log says the logger is down and today's file has not grown
  // since.
  bool loggerSilent = false;
  std::vector<Strike> recent;  // newest first, without numbers
  std::array<uint64_t, kRateMinutes> perMinute{};
  std::array<uint64_t, 24> hours{};  // by the clock: a repeated hour's passes in one
  // Of those, today's in the second pass of the autumn's repeated hour.
  uint64_t secondPassStrikes = 0;
  // Per window (last minute, 10 minutes, hour): the ages at `now` (ms) of
  // the strikes that leave it within kExpiryHorizon, oldest first.
  std::array<std::vector<TrueMillis>, 3> leaving;
};

// The strikes read since the server started (those in the files at its
// start not among them), for counters.
struct StrikeTally {
  uint64_t strikes = 0;
  uint64_t strengthSum = 0;
  std::array<uint64_t, kStrengthClasses> classes{};  // by --strengths' classes
};

class LiveFeed : public LiveSubscriber {
 public:
  // Subscribes to `engine`, before its first turn.
  explicit LiveFeed(LiveEngine& engine, size_t strikesKept = kStrikesKept);
  LiveFeed(const LiveFeed&) = delete;
  LiveFeed& operator=(const LiveFeed&) = delete;

  // Whether anything a reader shows changed in the engine's last turn.
  bool LastTurnChanged() const;
  NowState Now(TrueMillis now) const;
  // Counts every change a turn found, so that a stream can tell it has
  // shown the newest state.
  uint64_t Version() const;
  StrikeTally Tally() const;
  // The number the next strike will get.
  uint64_t NextSeq() const;
  // Up to `most` strikes from `seq` on; false when `seq` is no longer kept.
  bool StrikesFrom(uint64_t seq, size_t most, std::vector<Strike>& strikes) const;

  void DayOpened(const Date& day) override;
  void TodayEvent(const LiveEvent& event) override;
  void Turned(const LiveNews& news) override;

 private:
  bool LookAtLogger(TrueMillis now);

  LiveEngine& engine_;
  DayStats today_;
  Date openedDay_;
  bool started_ = false;
  // Events read again from a file that was replaced are not new strikes.
  bool replaying_ = false;
  bool changed_ = false;
  bool lastChanged_ = false;
  uint64_t lastSkipped_ = 0;
  bool lastSeen_ = false;
  std::deque<Strike> strikes_;
  StrikeTally tally_;
  size_t strikesKept_;
  uint64_t nextSeq_ = 0;
  uint64_t version_ = 0;
  LoggerWatch loggerWatch_;
  LoggerStatus logger_;
  bool loggerSilent_ = false;
};

}  // namespace stormstat::serve
