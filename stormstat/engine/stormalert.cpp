/*
 * Turns the strikes a DayFollower hands over into alert changes and rate figures. The follower's
 * callback only queues strikes in arrived_; Update empties that queue, so the follower has to be
 * updated first. The first Update replays the queue through the machine and returns only what
 * Resume's record lacks, while later ones return the strikes taken and the changes they or the
 * clock brought. Machine time comes from Steady, counted from an anchor that the first Update sets
 * and any later one with strikes renews.
 */
#include "stormstat/engine/stormalert.h"

#include <algorithm>
#include <utility>

namespace stormstat {

StormAlert::StormAlert(DayFollower& follower, const AlertSettings& settings, std::function<int64_t()> monotonic)
    : follower_(follower), machine_(settings, LocalDayOf), monotonic_(std::move(monotonic)) {
  // The callback keeps `this`, so this object has to outlive the follower's last event.
  follower_.OnEvent(
      [this](const LiveEvent& event) { arrived_.push_back({event.at, event.strength, event.again}); });
}

void StormAlert::Resume(const AlertTold& told, size_t mostLate) {
  resumed_ = true;
  told_ = told;
  mostLate_ = mostLate;
}

void StormAlert::Take(const AlertStrike& strike, TrueMillis now, News& news) {
  // A file replaced by a copy of itself (and more) hands its strikes again.
  if (strike.again && machine_.AnyStrike() && strike.at <= machine_.LastStrike()) return;
  // Asked before the machine takes the strike, as LastStrike may be this one's own time
  // afterwards. On equal times the strike read later gives lastStrength_.
  const bool newest = !machine_.AnyStrike() || strike.at >= machine_.LastStrike();
  // A negative `now` is Start's sign for a replayed strike, which goes in without a clock reading.
  const std::vector<AlertChange> changes = now < 0 ? machine_.Strike(strike.at) : machine_.Strike(strike.at, now);
  if (newest) lastStrength_ = strike.strength;
  const bool warned = std::any_of(changes.begin(), changes.end(), [](const AlertChange& change) {
    return change.to == AlertState::Storm;
  });
  // A warning starts the maximum afresh: strikes of 40 (the warning), 70 and 55 leave 70, whatever
  // an earlier storm had. Outside a storm it stays, so a report at the all-clear still has it.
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
  // Anchored at true time 1,000,000 and monotonic 5,000, a call at monotonic 65,000 gives at most
  // 1,060,000, even if the system clock was set an hour ahead. A clock set back passes through,
  // being the smaller.
  return std::min(now, anchorTrue_ + (monotonic_() - anchorMonotonic_));
}

StormAlert::News StormAlert::Start(const std::vector<AlertStrike>& arrived, TrueMillis now) {
  News worked;
  // The files so far, each strike as it was when it came.
  for (const AlertStrike& strike : arrived) Take(strike, -1, worked);
  // The returned changes are dropped: the comparison with told_ below stands for all that happened
  // in the replay.
  machine_.Advance(now);
  started_ = true;
  News news;
  if (!resumed_) return news;
  const AlertState state = machine_.State();
  // A first start (nothing told, nothing kept) tells a storm under way,
  // but no all-clear of one nobody was warned of.
  const bool firstStart = told_.lastStrike == 0 && told_.state == AlertState::Quiet;
  // However many changes lie between, one is told, from the state last told straight to the
  // present one.
  if (state != told_.state && !(firstStart && state == AlertState::AllClear)) {
    news.changes.push_back({told_.state, state, machine_.Since() != 0 ? machine_.Since() : now});
  }
  if (told_.lastStrike != 0) {
    for (const AlertStrike& strike : worked.strikes) {
      if (strike.at > told_.lastStrike) news.late.push_back(strike);
    }
    std::stable_sort(news.late.begin(), news.late.end(),
                     [](const AlertStrike& a, const AlertStrike& b) { return a.at < b.at; });
    // The newest are kept, which needs the sort first: of 25 late strikes with a bound of 20, the
    // first 5 go and lateLeftOut is 5.
    if (news.late.size() > mostLate_) {
      news.lateLeftOut = news.late.size() - mostLate_;
      news.late.erase(news.late.begin(), news.late.begin() + static_cast<std::ptrdiff_t>(news.lateLeftOut));
    }
  }
  return news;
}

StormAlert::News StormAlert::Update(TrueMillis now) {
  std::vector<AlertStrike> arrived;
  arrived.swap(arrived_);
  // Strikes carry the logger's clock, which is this one: where they come,
  // the clock is taken as it stands again.
  if (!started_ || !arrived.empty()) Anchor(now);
  if (!started_) return Start(arrived, now);
  News news;
  const TrueMillis steady = Steady(now);
  for (const AlertStrike& strike : arrived) Take(strike, steady, news);
  const std::vector<AlertChange> changes = machine_.Advance(steady);
  news.changes.insert(news.changes.end(), changes.begin(), changes.end());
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
  // Rounded up, so that 0 is reported only when no time is left; a single millisecond still counts
  // as one second.
  report.allClearIn = left < 0 ? -1 : (left + kSecondMillis - 1) / kSecondMillis;
  return report;
}

}  // namespace stormstat
