#include "stormstat/engine/livestart.h"

#include <algorithm>

namespace stormstat {

bool LastLineInSecondPass(TrueMillis first, TrueMillis second, TrueMillis secondFrom, TrueMillis modified,
                          TrueMillis now) {
  // What is read now was written by now, whatever clock set a time ahead.
  const TrueMillis written = std::min(modified, now);
  // Written before the clock went back: no line of the second pass is in
  // it.
  if (written < secondFrom) return false;
  // A line is in the file no later than its last write. The first pass
  // then lies an hour before that write, where a logger that writes each
  // strike within seconds leaves no line.
  if (second > written + kClockSlack) return false;
  // Touched later by something else (a copy, an editor, `touch`): once as
  // far from the second reading as the two are apart, the time no longer
  // tells them apart. The line is then over an hour old in either pass, so
  // only its mark is at stake, and the order keeps it, as the reports do.
  return written - second <= second - first;
}

bool StartLines::InFirstPass(const Date& date, TrueMillis at) {
  if (date != spanDay_) {
    spanDay_ = date;
    hasSpan_ = SecondPassSpan(date, secondFrom_, secondTo_);
  }
  return hasSpan_ && at >= secondFrom_ - (secondTo_ - secondFrom_) && at < secondFrom_;
}

void StartLines::Take(const EventLine& event, TrueMillis at, uint64_t skipped) {
  if (InFirstPass(event.date, at)) {
    held_.push_back({event, at});
    skipped_ = skipped;
    return;
  }
  // A line after the run, later still: the file's end tells nothing of it.
  Release();
  sink_(event, at);
}

void StartLines::End(uint64_t skipped, bool openLine, TrueMillis modified, TrueMillis now) {
  if (held_.empty()) return;
  // The span looked up last is the held lines' day's.
  const Held& last = held_.back();
  const TrueMillis second = last.at + (secondTo_ - secondFrom_);
  if (skipped != skipped_ || openLine || !LastLineInSecondPass(last.at, second, secondFrom_, modified, now)) {
    Release();
    return;
  }
  // Its earlier lines go forward to the last in either pass; strikes come
  // in storms, so all take the nearer reading, the second.
  for (const Held& held : held_) sink_(held.event, clock_.AtSecondPass(held.event.date, held.event.millis));
  held_.clear();
}

void StartLines::Release() {
  for (const Held& held : held_) sink_(held.event, held.at);
  held_.clear();
}

}  // namespace stormstat
