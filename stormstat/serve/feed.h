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

#include "stormstat/daystats.h"
#include "stormstat/live.h"

namespace stormstat::serve {

// Strikes kept for streams that are behind; one further behind starts anew.
constexpr size_t kStrikesKept = 4096;

struct Strike {
  uint64_t seq = 0;
  WallMillis at = 0;
  int strength = 0;
};

enum class AlertState { Quiet, Storm, AllClear };

struct NowState {
  WallMillis now = 0;
  std::string file;  // YYYYMMDD.GEW
  bool fileSeen = false;
  uint64_t today = 0;
  uint64_t lastMinute = 0;
  uint64_t last10Minutes = 0;
  uint64_t lastHour = 0;
  std::optional<WallMillis> lastStrike;
  std::optional<int64_t> secondsSinceLast;
  std::optional<int64_t> allClearIn;
  AlertState state = AlertState::Quiet;
  uint64_t badLines = 0;
  std::vector<LiveEvent> recent;  // newest first
  std::array<uint64_t, kRateMinutes> perMinute{};
  std::array<uint64_t, 24> hours{};
};

const char* StateName(AlertState state);

// Milliseconds since 1970 UTC of a local wall time (the local zone's rules
// applied), and the zone's offset from UTC there in seconds.
int64_t EpochMillis(WallMillis wall);
int LocalOffsetSeconds(WallMillis wall);
// 2026-12-25T19:03:47.450+01:00
std::string IsoWithOffset(WallMillis wall);

class LiveFeed {
 public:
  explicit LiveFeed(std::string folder, size_t strikesKept = kStrikesKept);
  LiveFeed(const LiveFeed&) = delete;
  LiveFeed& operator=(const LiveFeed&) = delete;

  // Reads what is new. True when anything a reader shows changed.
  bool Update(WallMillis now);
  NowState Now(WallMillis now) const;
  // Counts every change Update found, so that a stream can tell it has
  // shown the newest state.
  uint64_t Version() const;
  // The number the next strike will get.
  uint64_t NextSeq() const;
  // Up to `most` strikes from `seq` on; false when `seq` is no longer kept.
  bool StrikesFrom(uint64_t seq, size_t most, std::vector<Strike>& strikes) const;

 private:
  void Opened();
  void Took(const EventLine& event);

  mutable std::mutex mutex_;
  DayFollower follower_;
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
};

}  // namespace stormstat::serve
