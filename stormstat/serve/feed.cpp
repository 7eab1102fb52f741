/*
 * Follows today's day file and keeps a snapshot of it that several threads can read. Update drives
 * everything: the follower calls back into Opened and Took, which refill today's counters and
 * number the new strikes, and the version goes up if anything changed. Now, Version, NextSeq and
 * StrikesFrom take the same mutex and only read. The functions above the class turn local wall
 * time into UTC and ISO text.
 */
#include "stormstat/serve/feed.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

#include "stormstat/csv.h"

namespace stormstat::serve {
namespace {

tm LocalTm(WallMillis wall) {
  const Date date = DateOfDayNumber(static_cast<int32_t>(wall / kMillisPerDay));
  const int64_t seconds = wall % kMillisPerDay / 1000;
  tm local{};
  local.tm_year = date.year - 1900;
  local.tm_mon = date.month - 1;
  local.tm_mday = date.day;
  local.tm_hour = static_cast<int>(seconds / 3600);
  local.tm_min = static_cast<int>(seconds / 60 % 60);
  local.tm_sec = static_cast<int>(seconds % 60);
  // Leaves it to mktime to find out whether summer time applies on that date.
  local.tm_isdst = -1;
  return local;
}

}  // namespace

const char* StateName(AlertState state) {
  switch (state) {
    case AlertState::Storm: return "storm";
    case AlertState::AllClear: return "all_clear";
    default: return "quiet";
  }
}

int64_t EpochMillis(WallMillis wall) {
  tm local = LocalTm(wall);
  const time_t seconds = mktime(&local);
  // mktime knows whole seconds only, so the milliseconds are added back.
  return int64_t{seconds} * 1000 + wall % 1000;
}

int LocalOffsetSeconds(WallMillis wall) {
  tm local = LocalTm(wall);
  // Called for its side effect: it fills in `tm_gmtoff` for that moment.
  mktime(&local);
  return static_cast<int>(local.tm_gmtoff);
}

std::string IsoWithOffset(WallMillis wall) {
  const int offset = LocalOffsetSeconds(wall);
  // The sign is printed separately, so the division works on the absolute value: -12600 seconds
  // gives 210 minutes and "-03:30".
  const int minutes = (offset < 0 ? -offset : offset) / 60;
  char zone[16];
  std::snprintf(zone, sizeof zone, "%c%02d:%02d", offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
  const Date date = DateOfDayNumber(static_cast<int32_t>(wall / kMillisPerDay));
  return IsoTimestamp(date, static_cast<uint32_t>(wall % kMillisPerDay)) + zone;
}

LiveFeed::LiveFeed(std::string folder, size_t strikesKept) : follower_(std::move(folder)), strikesKept_(strikesKept) {
  follower_.Listen([this] { Opened(); }, [this](const EventLine& event) { Took(event); });
}

// Runs inside Update with the mutex held, as Took does, so neither may call a public method that
// locks. The counters restart here even for the same day, because the whole file is counted again.
void LiveFeed::Opened() {
  // Another day begins afresh; the same day opened again is a file read anew.
  replaying_ = started_ && follower_.Day() == openedDay_;
  started_ = true;
  openedDay_ = follower_.Day();
  today_ = DayStats();
  changed_ = true;
}

void LiveFeed::Took(const EventLine& event) {
  today_.Add(event.millis, event.strength);
  changed_ = true;
  if (replaying_) return;
  // Numbers run on across days without gaps, and only the front is dropped, so the kept strikes
  // are always consecutive. StrikesFrom relies on this.
  strikes_.push_back({nextSeq_++, WallTime(event.date, event.millis), event.strength});
  if (strikes_.size() > strikesKept_) strikes_.pop_front();
}

bool LiveFeed::Update(WallMillis now) {
  std::lock_guard lock(mutex_);
  const bool firstRead = !started_;
  const uint64_t skipped = follower_.SkippedLines();
  const bool seen = follower_.FileSeen();
  changed_ = false;
  follower_.Update(now);
  replaying_ = false;
  // What was there at the start is history, not news.
  if (firstRead) strikes_.clear();
  // Counts that merely age as `now` moves on do not raise the version.
  const bool changed = changed_ || skipped != follower_.SkippedLines() || seen != follower_.FileSeen();
  if (changed) ++version_;
  return changed;
}

NowState LiveFeed::Now(WallMillis now) const {
  std::lock_guard lock(mutex_);
  const LiveWindow& window = follower_.Window();
  NowState state;
  state.now = now;
  state.file = DayFileName(follower_.Day());
  state.fileSeen = follower_.FileSeen();
  state.today = follower_.EventsToday();
  state.lastMinute = window.CountSince(now, 1);
  state.last10Minutes = window.CountSince(now, 10);
  state.lastHour = window.CountSince(now, 60);
  state.badLines = follower_.SkippedLines();
  state.perMinute = window.PerMinute(now);
  state.hours = today_.HourCounts();
  const auto& recent = window.Recent();
  state.recent.assign(recent.rbegin(), recent.rend());
  if (window.AnyEvent()) {
    const WallMillis last = window.LastEvent();
    state.lastStrike = last;
    // Taken in UTC so that a clock change does not distort it: from 01:59 to 03:00 across the
    // spring change is one minute. A last event later than `now` counts as 0.
    const int64_t since = std::max<int64_t>(0, EpochMillis(now) - EpochMillis(last));
    state.secondsSinceLast = since / 1000;
    if (since < kAllClearMillis) {
      state.state = AlertState::Storm;
      // Rounded up, so 1 ms left still shows as 1 second and 0 never appears during a storm.
      state.allClearIn = (kAllClearMillis - since + 999) / 1000;
    } else {
      state.state = state.today > 0 ? AlertState::AllClear : AlertState::Quiet;
    }
  }
  return state;
}

uint64_t LiveFeed::Version() const {
  std::lock_guard lock(mutex_);
  return version_;
}

uint64_t LiveFeed::NextSeq() const {
  std::lock_guard lock(mutex_);
  return nextSeq_;
}

bool LiveFeed::StrikesFrom(uint64_t seq, size_t most, std::vector<Strike>& strikes) const {
  std::lock_guard lock(mutex_);
  strikes.clear();
  if (seq > nextSeq_) return false;
  // With nothing kept, `seq` equal to `nextSeq_` still succeeds with an empty list: the reader is
  // up to date, not behind.
  const uint64_t first = strikes_.empty() ? nextSeq_ : strikes_.front().seq;
  if (seq < first) return false;
  for (size_t i = static_cast<size_t>(seq - first); i < strikes_.size() && strikes.size() < most; ++i) {
    strikes.push_back(strikes_[i]);
  }
  return true;
}

}  // namespace stormstat::serve
