#include "stormstat/front/serve/feed.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>


namespace stormstat::serve {

LiveFeed::LiveFeed(std::string folder, const AlertSettings& alert, size_t strikesKept)
    : folder_(std::move(folder)),
      follower_(folder_),
      alert_(follower_, alert),
      strikesKept_(strikesKept),
      loggerWatch_(folder_) {
  follower_.Listen([this] { Opened(); }, [this](const LiveEvent& event) { Took(event); });
}

void LiveFeed::Opened() {
  // Another day begins afresh; the same day opened again is a file read anew.
  replaying_ = started_ && follower_.Day() == openedDay_;
  started_ = true;
  openedDay_ = follower_.Day();
  today_ = DayStats();
  changed_ = true;
}

void LiveFeed::Took(const LiveEvent& event) {
  today_.Add(event.millis, event.strength);
  changed_ = true;
  if (replaying_) return;
  strikes_.push_back({nextSeq_++, event.at, event.strength});
  if (strikes_.size() > strikesKept_) strikes_.pop_front();
}

bool LiveFeed::LookAtLogger(TrueMillis now) {
  logger_ = loggerWatch_.Status(now);
  bool silent = logger_.state == LoggerState::Down;
  struct stat info {};
  if (silent && stat(follower_.Path().c_str(), &info) == 0) {
    const TrueMillis grown = TrueMillis{info.st_mtim.tv_sec} * 1000 + info.st_mtim.tv_nsec / 1'000'000;
    // A line after the end record: someone writes, whatever the log says.
    silent = grown <= logger_.since + 1000;
  }
  const bool changed = silent != loggerSilent_;
  loggerSilent_ = silent;
  return changed;
}

bool LiveFeed::Update(TrueMillis now) {
  std::lock_guard lock(mutex_);
  const bool firstRead = !started_;
  const uint64_t skipped = follower_.SkippedLines();
  const bool seen = follower_.FileSeen();
  changed_ = false;
  follower_.Update(now);
  replaying_ = false;
  const StormAlert::News news = alert_.Update(now);
  changed_ = changed_ || !news.changes.empty();
  // What was there at the start is history, not news.
  if (firstRead) strikes_.clear();
  const bool loggerChanged = LookAtLogger(now);
  const bool changed =
      changed_ || loggerChanged || skipped != follower_.SkippedLines() || seen != follower_.FileSeen();
  if (changed) ++version_;
  return changed;
}

NowState LiveFeed::Now(TrueMillis now) const {
  std::lock_guard lock(mutex_);
  const AlertReport report = alert_.Report(now);
  const LiveWindow& window = follower_.Window();
  NowState state;
  state.now = now;
  state.file = DayFileName(follower_.Day());
  state.fileSeen = follower_.FileSeen();
  state.today = report.today;
  state.lastMinute = report.lastMinute;
  state.last10Minutes = report.last10Minutes;
  state.lastHour = report.lastHour;
  state.badLines = follower_.SkippedLines();
  state.logger = logger_.state;
  state.loggerSilent = loggerSilent_;
  state.perMinute = window.PerMinute(now);
  state.hours = today_.HourCounts();
  const auto& recent = window.Recent();
  for (auto event = recent.rbegin(); event != recent.rend(); ++event) {
    state.recent.push_back({0, event->at, event->strength});
  }
  state.state = report.state;
  if (report.anyStrike) {
    state.lastStrike = report.lastStrike;
    state.secondsSinceLast = report.secondsSinceLast;
  }
  if (report.allClearIn >= 0) state.allClearIn = report.allClearIn;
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
  const uint64_t first = strikes_.empty() ? nextSeq_ : strikes_.front().seq;
  if (seq < first) return false;
  for (size_t i = static_cast<size_t>(seq - first); i < strikes_.size() && strikes.size() < most; ++i) {
    strikes.push_back(strikes_[i]);
  }
  return true;
}

}  // namespace stormstat::serve
