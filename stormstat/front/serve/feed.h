// The live state the web page shows, read from today's day file as it
// grows: the counts, the last strikes, today's hours, and every new strike
// numbered for the event streams. Shared by the server's threads: one
// updates it, any number read it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "stormstat/lib/alert.h"
#include "stormstat/lib/daystats.h"
#include "stormstat/engine/live.h"
#include "stormstat/front/serve/runlog.h"
#include "stormstat/engine/stormalert.h"

namespace stormstat::serve {

// Strikes kept for streams that are behind; one further behind starts anew.
constexpr size_t kStrikesKept = 4096;

struct Strike {
  uint64_t seq = 0;
  TrueMillis at = 0;
  int strength = 0;
};

struct NowState {
  TrueMillis now = 0;
  std::string file;  // YYYYMMDD.GEW
  bool fileSeen = false;
  uint64_t today = 0;
  uint64_t lastMinute = 0;
  uint64_t last10Minutes = 0;
  uint64_t lastHour = 0;
  std::optional<TrueMillis> lastStrike;
  std::optional<int64_t> secondsSinceLast;
  std::optional<int64_t> allClearIn;
  AlertState state = AlertState::Quiet;
  uint64_t badLines = 0;
  LoggerState logger = LoggerState::Unknown;
  // The run log says the logger is down and today's file has not grown
  // since.
  bool loggerSilent = false;
  std::vector<Strike> recent;  // newest first, without numbers
  std::array<uint64_t, kRateMinutes> perMinute{};
  std::array<uint64_t, 24> hours{};
};

class LiveFeed {
 public:
  explicit LiveFeed(std::string folder, const AlertSettings& alert = {}, size_t strikesKept = kStrikesKept);
  LiveFeed(const LiveFeed&) = delete;
  LiveFeed& operator=(const LiveFeed&) = delete;

  // Reads what is new and moves the alert on to `now`. True when anything
  // a reader shows changed.
  bool Update(TrueMillis now);
  NowState Now(TrueMillis now) const;
  // Counts every change Update found, so that a stream can tell it has
  // shown the newest state.
  uint64_t Version() const;
  // The number the next strike will get.
  uint64_t NextSeq() const;
  // Up to `most` strikes from `seq` on; false when `seq` is no longer kept.
  bool StrikesFrom(uint64_t seq, size_t most, std::vector<Strike>& strikes) const;

 private:
  void Opened();
  void Took(const LiveEvent& event);
  bool LookAtLogger(TrueMillis now);

  mutable std::mutex mutex_;
  std::string folder_;
  DayFollower follower_;
  StormAlert alert_;  // hooked into the follower before its first read
  DayStats today_;
  Date openedDay_;
  bool started_ = false;
  // Events read again from a file that was replaced are not new strikes.
  bool replaying_ = false;
  bool changed_ = false;
  std::deque<Strike> strikes_;
  size_t strikesKept_;
  uint64_t nextSeq_ = 0;
  uint64_t version_ = 0;
  LoggerWatch loggerWatch_;
  LoggerStatus logger_;
  bool loggerSilent_ = false;
};

}  // namespace stormstat::serve
