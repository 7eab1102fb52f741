/*
 * Keeps virtual time as a microsecond count that goes forward only in Advance, which steps from
 * one scheduled action to the next and runs what falls due. At queues the actions and
 * RunDueActions takes them off again; both work on one shared timeline, which ResetClock replaces
 * whole. The platform's clock functions read that timeline too, except that a simulated PC's
 * clock, once set, answers for date and time.
 */
#include "platform/fake/clock.h"

#include <algorithm>
#include <vector>

#include "platform/fake/machine.h"
#include "platform/hostports.h"
#include "platform/hosttime.h"
#include "platform/pcclock.h"

namespace platform::fake {
namespace {

struct Scheduled {
  uint64_t at;
  uint64_t order;  // keeps actions of the same moment in the order given
  std::function<void()> action;
};

struct Clock {
  uint64_t now = 0;
  uint64_t scheduleOrder = 0;
  std::vector<Scheduled> actions;
  bool inAction = false;
  uint64_t lastActionAt = 0;
  platform::pcclock::Reading start{{1999, 7, 14}, {12, 0, 0, 0}};
  uint64_t setAt = 0;
  uint64_t skipped = 0;  // leapt over by Skip
};

// A simulated PC's clock in place of the virtual calendar clock.
const platform::hostports::ClockSource* simulatedClock = nullptr;

Clock timeline;

// Runs every scheduled action that is due at the current time, earliest
// first; an action may schedule more.
void RunDueActions() {
  // An action that calls Advance comes back here; returning leaves the due actions to the outer
  // loop, so actions never nest.
  if (timeline.inAction) return;
  timeline.inAction = true;
  for (;;) {
    auto next = std::min_element(timeline.actions.begin(), timeline.actions.end(),
                                 [](const Scheduled& a, const Scheduled& b) {
                                   return a.at != b.at ? a.at < b.at : a.order < b.order;
                                 });
    if (next == timeline.actions.end() || next->at > timeline.now) break;
    // Taken out before the call: the action may call At, whose push_back can move the elements and
    // invalidate next.
    auto action = std::move(next->action);
    timeline.actions.erase(next);
    timeline.lastActionAt = timeline.now;
    action();
  }
  timeline.inAction = false;
}

platform::pcclock::Reading ClockReading() {
  return platform::pcclock::Advance(timeline.start, timeline.now - timeline.setAt);
}

}  // namespace

void ResetClock() { timeline = Clock{}; }

void UseClock(const platform::hostports::ClockSource* source) { simulatedClock = source; }

uint64_t NextActionTime() {
  uint64_t next = UINT64_MAX;
  for (const auto& a : timeline.actions) next = std::min(next, a.at);
  return next;
}

uint64_t LastActionMoment() { return timeline.lastActionAt; }

uint64_t Now() { return timeline.now; }

void Advance(uint64_t micros) {
  const uint64_t target = timeline.now + micros;
  for (;;) {
    const uint64_t next = NextActionTime();
    if (next > target) break;
    if (next > timeline.now) timeline.now = next;
    RunDueActions();
    // The nested RunDueActions removed nothing, so the same moment would come up again and this
    // loop would never end.
    if (timeline.inAction) break;  // an action that advances time itself
  }
  // An action may have passed target already: Advance(50) at 100, with an action at 120 that
  // advances 40, ends at 160, not 150.
  timeline.now = std::max(timeline.now, target);
  RunDueActions();
}

void Skip(uint64_t micros) {
  timeline.skipped += micros;
  Advance(micros);
}

// Only queues, even for a moment already passed; a later Advance runs it, and Advance(0) is
// enough.
void At(uint64_t atMicros, std::function<void()> action) {
  timeline.actions.push_back(Scheduled{atMicros, timeline.scheduleOrder++, std::move(action)});
}

void SetClock(const platform::CalendarDate& date, const platform::TimeOfDay& time) {
  timeline.start.date = date;
  timeline.start.time = time;
  timeline.setAt = timeline.now;
}

}  // namespace platform::fake

namespace platform {

uint64_t HostMicros() { return platform::fake::Now(); }

ClockMark ReadClockMark() {
  // Wraps after 2^32 microseconds, about 71 minutes, so marks compare only by unsigned difference.
  return {static_cast<uint32_t>(platform::fake::Now() - platform::fake::timeline.skipped)};
}

TimeOfDay ReadTime() {
  if (platform::fake::simulatedClock != nullptr) return platform::fake::simulatedClock->read().time;
  return platform::fake::ClockReading().time;
}

CalendarDate ReadDate() {
  if (platform::fake::simulatedClock != nullptr) return platform::fake::simulatedClock->read().date;
  return platform::fake::ClockReading().date;
}

}  // namespace platform
