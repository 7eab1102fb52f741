#include "stormstat/lib/alert.h"

#include <algorithm>
#include <utility>

namespace stormstat {

std::string_view AlertStateName(AlertState state) {
  switch (state) {
    case AlertState::Storm:
      return "storm";
    case AlertState::AllClear:
      return "all_clear";
    case AlertState::Quiet:
      break;
  }
  return "quiet";
}

bool ParseDuration(std::string_view text, int64_t& millis) {
  constexpr size_t kMostDigits = 9;
  size_t digits = 0;
  int64_t number = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    if (digits == kMostDigits) return false;
    number = number * 10 + (text[digits] - '0');
    ++digits;
  }
  if (digits == 0 || text.size() > digits + 1) return false;
  int64_t unit = kSecondMillis;
  if (text.size() == digits + 1) {
    switch (text.back()) {
      case 's':
        break;
      case 'm':
        unit = kMinuteMillis;
        break;
      case 'h':
        unit = kHourMillis;
        break;
      default:
        return false;
    }
  }
  const int64_t result = number * unit;
  if (result <= 0 || result > kLongestAlertSpan) return false;
  millis = result;
  return true;
}

std::string DurationText(int64_t millis) {
  if (millis > 0 && millis % kHourMillis == 0) return std::to_string(millis / kHourMillis) + "h";
  if (millis > 0 && millis % kMinuteMillis == 0) return std::to_string(millis / kMinuteMillis) + "m";
  return std::to_string(millis / kSecondMillis) + "s";
}

AlertMachine::AlertMachine(const AlertSettings& settings, DayOf dayOf)
    : settings_(settings), dayOf_(std::move(dayOf)) {}

void AlertMachine::Change(AlertState to, TrueMillis at, std::vector<AlertChange>& changes) {
  changes.push_back({state_, to, at});
  state_ = to;
  since_ = at;
}

void AlertMachine::AdvanceTo(TrueMillis now, std::vector<AlertChange>& changes) {
  if (state_ == AlertState::Storm && now - lastStrike_ >= settings_.clearAfter + kLineOnItsWay) {
    Change(AlertState::AllClear, lastStrike_ + settings_.clearAfter, changes);
  }
  // A storm that goes on over midnight keeps its all-clear for the day it
  // comes on; that day's end brings the quiet.
  if (state_ == AlertState::AllClear && dayOf_(now) != dayOf_(since_)) Change(AlertState::Quiet, now, changes);
}

std::vector<AlertChange> AlertMachine::Strike(TrueMillis at, TrueMillis now) {
  std::vector<AlertChange> changes;
  const bool inOrder = !anyStrike_ || at >= lastStrike_;
  if (inOrder) {
    // A strike within the grace of the all-clear keeps the storm, as it
    // would have had its line come a little sooner: no all-clear and
    // warning in one breath.
    AdvanceTo(at, changes);
    anyStrike_ = true;
    lastStrike_ = at;
    inWindow_.push_back(at);
    while (inWindow_.front() <= at - settings_.window) inWindow_.pop_front();
  } else if (at > lastStrike_ - settings_.window) {
    inWindow_.insert(std::upper_bound(inWindow_.begin(), inWindow_.end(), at), at);
  } else {
    return changes;
  }
  const bool over = now - lastStrike_ >= settings_.clearAfter + kLineOnItsWay;
  if (state_ != AlertState::Storm && !over && inWindow_.size() >= static_cast<size_t>(settings_.strikes)) {
    // Raised by the strike that filled the window: the newest of it.
    Change(AlertState::Storm, lastStrike_, changes);
  }
  return changes;
}

std::vector<AlertChange> AlertMachine::Advance(TrueMillis now) {
  std::vector<AlertChange> changes;
  AdvanceTo(now, changes);
  return changes;
}

int64_t AlertMachine::AllClearIn(TrueMillis now) const {
  if (state_ != AlertState::Storm) return -1;
  const int64_t left = lastStrike_ + settings_.clearAfter - now;
  return left > 0 ? left : 0;
}

}  // namespace stormstat
