#include "stormstat/engine/stormalert.h"

#include <algorithm>
#include <utility>

namespace stormstat {

StormAlert::StormAlert(DayFollower& follower, const AlertSettings& settings, std::function<int64_t()> monotonic)
    : follower_(follower), machine_(settings, LocalDayOf), monotonic_(std::move(monotonic)) {
  follower_.OnEvent([this](const LiveEvent& event) { arrived_.push_back({event.at, event.strength}); });
}

void StormAlert::Take(const AlertStrike& strike, News& news) {
  const bool older = machine_.AnyStrike() && strike.at < machine_.LastStrike();
  const std::vector<AlertChange> changes = machine_.Strike(strike.at);
  if (older) return;
  lastStrength_ = strike.strength;
  const bool warned = std::any_of(changes.begin(), changes.end(), [](const AlertChange& change) {
    return change.to == AlertState::Storm;
  });
  if (warned) {
    strongest_ = strike.strength;
  } else if (machine_.State() == AlertState::Storm) {
    strongest_ = std::max(strongest_, strike.strength);
  }
  news.strikes.push_back(strike);
  news.changes.insert(news.changes.end(), changes.begin(), changes.end());
}

void StormAlert::Anchor(TrueMillis now) {
  anchorTrue_ = now;
  anchorMonotonic_ = monotonic_();
}

TrueMillis StormAlert::Steady(TrueMillis now) const {
  if (!started_) return now;
  return std::min(now, anchorTrue_ + (monotonic_() - anchorMonotonic_));
}

StormAlert::News StormAlert::Update(TrueMillis now) {
  News news;
  std::vector<AlertStrike> arrived;
  arrived.swap(arrived_);
  // Strikes carry the logger's clock, which is this one: where they come,
  // the clock is taken as it stands again.
  if (!started_ || !arrived.empty()) Anchor(now);
  for (const AlertStrike& strike : arrived) Take(strike, news);
  const std::vector<AlertChange> changes = machine_.Advance(Steady(now));
  news.changes.insert(news.changes.end(), changes.begin(), changes.end());
  if (!started_) {
    started_ = true;
    return {};
  }
  return news;
}

AlertReport StormAlert::Report(TrueMillis now) const {
  AlertReport report;
  report.state = machine_.State();
  report.now = now;
  const LiveWindow& window = follower_.Window();
  report.lastMinute = window.CountSince(now, 1);
  report.last10Minutes = window.CountSince(now, 10);
  report.lastHour = window.CountSince(now, 60);
  report.today = follower_.EventsToday();
  report.anyStrike = machine_.AnyStrike();
  if (report.anyStrike) {
    report.lastStrike = machine_.LastStrike();
    report.lastStrength = lastStrength_;
    report.secondsSinceLast = std::max<int64_t>(0, (now - report.lastStrike) / kSecondMillis);
  }
  report.strongest = strongest_;
  const int64_t left = machine_.AllClearIn(Steady(now));
  report.allClearIn = left < 0 ? -1 : (left + kSecondMillis - 1) / kSecondMillis;
  return report;
}

}  // namespace stormstat
