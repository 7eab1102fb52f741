/*
 * Gathers what the engine reads from the day's file into a numbered queue of the latest strikes, a
 * running tally and the day's statistics, and hands out copies of them. The engine calls in:
 * DayOpened starts the statistics over, TodayEvent adds each strike, and Turned closes the turn
 * and raises the version if something changed. Readers compare Version, take a snapshot with Now,
 * or follow the queue from a number with StrikesFrom. The readers and Turned hold the engine's
 * lock; DayOpened and TodayEvent take none themselves, so their caller has to hold it.
 */
#include "stormstat/front/serve/feed.h"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <utility>

#include "stormstat/engine/live.h"

namespace stormstat::serve {
namespace {

// The zone's short name in force at `now`, so it changes with summer time. It is copied into a
// string because tm_zone points to storage the C library owns. Empty when the time cannot be
// converted; the page then shows only the offset.
std::string ZoneAbbreviation(TrueMillis now) {
  const time_t seconds = static_cast<time_t>(now / 1000);
  tm local{};
  if (localtime_r(&seconds, &local) == nullptr || local.tm_zone == nullptr) return {};
  return local.tm_zone;
}

}  // namespace

// The engine is kept by reference and is handed this object to call back, so the engine must
// outlive the feed and the feed must stay at its address while events can arrive.
LiveFeed::LiveFeed(LiveEngine& engine, size_t strikesKept)
    : engine_(engine), strikesKept_(strikesKept), loggerWatch_(engine.Folder()) {
  engine_.Subscribe(*this);
}

void LiveFeed::DayOpened(const Date& day) {
  // Another day begins afresh; the same day opened again is a file read anew.
  replaying_ = started_ && day == openedDay_;
  started_ = true;
  // Set only after the comparison above, which needs the day that was open before.
  openedDay_ = day;
  // A file read anew delivers its strikes from the top again; without the reset they would be
  // counted twice.
  today_ = DayStats();
  changed_ = true;
}

// The day's statistics take every event, while the queue and the tally take only those that are
// not part of a replay.
void LiveFeed::TodayEvent(const LiveEvent& event) {
  // On its true time: the autumn's repeated hour in its two passes.
  today_.Add(EventLine{openedDay_, event.millis, event.strength}, event.at);
  changed_ = true;
  // Strikes of a replay must not get new numbers, or whoever follows the queue would be given old
  // strikes as fresh ones. The mark stays until Turned clears it.
  if (replaying_) return;
  // Numbers go up by one without gaps; StrikesFrom relies on this to turn a number into an index.
  strikes_.push_back({nextSeq_++, event.at, event.strength});
  ++tally_.strikes;
  tally_.strengthSum += static_cast<uint64_t>(event.strength);
  // The last class is open at the top: a strength of kStrengthClassWidth * kStrengthClasses or
  // more is counted there instead of running past the array.
  const int strengthClass = std::clamp(event.strength / kStrengthClassWidth, 0, kStrengthClasses - 1);
  ++tally_.classes[static_cast<size_t>(strengthClass)];
  // One strike in, at most one out, which is enough to hold the limit. Dropping from the front
  // keeps the remaining numbers consecutive; the tally still counts the dropped strike.
  if (strikes_.size() > strikesKept_) strikes_.pop_front();
}

// Brings logger_ and loggerSilent_ up to date and returns whether the silence began or ended, not
// whether there is silence.
bool LiveFeed::LookAtLogger(TrueMillis now) {
  logger_ = loggerWatch_.Status(now);
  bool silent = logger_.state == LoggerState::Down;
  struct stat info {};
  // The file is looked at only when the logger's log says it is down. If stat fails there is no
  // sign of writing, and the logger stays silent.
  if (silent && stat(engine_.Follower().Path().c_str(), &info) == 0) {
    // The extra second allows for the last write falling close to the end record: down since
    // 10:00:00.000, a file modified at 10:00:00.800 still counts as silent, one modified at
    // 10:00:01.500 does not.
    const TrueMillis grown = ModifiedAt(info);
    // A line after the end record: someone writes, whatever the log says.
    silent = grown <= logger_.since + 1000;
  }
  const bool changed = silent != loggerSilent_;
  loggerSilent_ = silent;
  return changed;
}

// Ends a turn: the events since the last one are already in, and here they are weighed together,
// so a turn with many strikes raises the version once.
void LiveFeed::Turned(const LiveNews& news) {
  const auto lock = engine_.Lock();
  const DayFollower& follower = engine_.Follower();
  replaying_ = false;
  // What was there at the start is history, not news.
  if (news.first) {
    // Only the queue and tally are emptied; nextSeq_ keeps its value, so the numbers used up at
    // the start are never given out again, and StrikesFrom refuses them.
    strikes_.clear();
    tally_ = {};
  }
  // Called on its own line because inside the || chain below it would be skipped whenever an
  // earlier term is true, leaving the logger's state old.
  const bool loggerChanged = LookAtLogger(news.now);
  lastChanged_ = changed_ || !news.changes.empty() || loggerChanged || lastSkipped_ != follower.SkippedLines() ||
                 lastSeen_ != follower.FileSeen();
  changed_ = false;
  // Stored only after the comparison, so that the next turn is measured against this one.
  lastSkipped_ = follower.SkippedLines();
  lastSeen_ = follower.FileSeen();
  if (lastChanged_) ++version_;
}

bool LiveFeed::LastTurnChanged() const {
  const auto lock = engine_.Lock();
  return lastChanged_;
}

// Builds the whole snapshot under one lock, so its counts, hours and last strike belong to the
// same moment of reading. The logger's state is the one found by the last Turned, not looked up
// anew for `now`.
NowState LiveFeed::Now(TrueMillis now) const {
  const auto lock = engine_.Lock();
  const DayFollower& follower = engine_.Follower();
  const LiveWindow& window = follower.Window();
  NowState state;
  state.now = now;
  state.report = engine_.Alert().Report(now);
  // The files' last strike: the alert's may be one since cut off or deleted.
  state.report.anyStrike = window.AnyEvent();
  if (state.report.anyStrike) {
    state.report.lastStrike = window.Last().at;
    state.report.lastStrength = window.Last().strength;
    // Whole seconds, rounded down: 2,500 ms gives 2. A strike stamped later than `now` gives 0,
    // since -1 is kept for no strike at all.
    state.report.secondsSinceLast = std::max<int64_t>(0, (now - state.report.lastStrike) / 1000);
  } else {
    state.report.lastStrike = 0;
    state.report.secondsSinceLast = -1;
  }
  state.zone = ZoneAbbreviation(now);
  state.clearAfterSeconds = engine_.Alert().Machine().Settings().clearAfter / 1000;
  state.file = DayFileName(follower.Day());
  state.fileSeen = follower.FileSeen();
  state.badLines = follower.SkippedLines();
  state.logger = logger_.state;
  state.loggerSilent = loggerSilent_;
  state.perMinute = window.PerMinute(now);
  constexpr int kWindowMinutes[] = {1, 10, 60};
  // The windows stand in the same order as the lists in state.leaving, which must not outnumber
  // them.
  for (size_t i = 0; i < state.leaving.size(); ++i) {
    const TrueMillis since = now - kWindowMinutes[i] * 60'000;
    // Lists the ages of the strikes about to fall out of each window, so that a count can be
    // carried on between snapshots. In the ten-minute window a strike at since + 4,000 has the age
    // 596,000 ms and drops out 4 s later. Strikes beyond the horizon are not listed and wait for a
    // later snapshot.
    for (const TrueMillis at : window.TimesBetween(since, since + kExpiryHorizon)) state.leaving[i].push_back(now - at);
  }
  state.hours = today_.HourCounts();
  // The hour counts hold both passes of a repeated hour together; this sum lets the page take the
  // second pass off again and draw it as its own bar.
  if (today_.AnySecondPass()) {
    for (const HourRow& row : today_.HourRows()) {
      if (row.secondPass) state.secondPassStrikes += row.events;
    }
  }
  const auto& recent = window.Recent();
  // Walked from the back, so the snapshot's list runs in the reverse of the window's order. The
  // number is left at 0: these entries are for show and cannot be used to follow the queue.
  for (auto event = recent.rbegin(); event != recent.rend(); ++event) {
    state.recent.push_back({0, event->at, event->strength});
  }
  return state;
}

uint64_t LiveFeed::Version() const {
  const auto lock = engine_.Lock();
  return version_;
}

// Counts on across days and past the queue's limit; it starts over only at the engine's first
// turn.
StrikeTally LiveFeed::Tally() const {
  const auto lock = engine_.Lock();
  return tally_;
}

// The number the next strike will get. A reader who starts from here sees only strikes that come
// later.
uint64_t LiveFeed::NextSeq() const {
  const auto lock = engine_.Lock();
  return nextSeq_;
}

// Fills `strikes` with at most `most` strikes from `seq` on. False means that the number cannot be
// served, because it lies ahead of the queue or has already been dropped, and the list is then
// empty.
bool LiveFeed::StrikesFrom(uint64_t seq, size_t most, std::vector<Strike>& strikes) const {
  const auto lock = engine_.Lock();
  strikes.clear();
  // Equal to nextSeq_ is allowed: the reader is up to date and gets true with an empty list.
  if (seq > nextSeq_) return false;
  // An empty queue counts as starting at the next number, so only that number is accepted then.
  const uint64_t first = strikes_.empty() ? nextSeq_ : strikes_.front().seq;
  if (seq < first) return false;
  // With 40 to 49 in the queue, a request from 47 starts at index 7 and yields 47, 48 and 49. The
  // checks above keep the subtraction from going below zero.
  for (size_t i = static_cast<size_t>(seq - first); i < strikes_.size() && strikes.size() < most; ++i) {
    strikes.push_back(strikes_[i]);
  }
  return true;
}

}  // namespace stormstat::serve
