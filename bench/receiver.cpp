/*
 * Turns strikes into timed events that raise Error, and adds an event's strength to the ports'
 * counts when it ends. Time moves forward only through AdvanceTo and Strike, so counts and
 * ErrorLine stand as of the last such call. Events go into a ring log; one is collected when a
 * status read meets it active, a read after its end shows the count, and that same port is then
 * cleared.
 */
#include "bench/receiver.h"

#include "bench/storm.h"
#include "platform/hosttime.h"
#include "platform/trace/porttrace.h"

namespace bench::receiver {
namespace {

struct Counter {
  uint8_t count = 0;
  bool clearing = false;
  uint32_t countReadOf = 0;  // event number + 1 whose count was read, 0 none
};

Counter counters[kMaxPorts];
EventRecord eventLog[kEventLogSize];
uint32_t eventsRaised = 0;
uint32_t eventsCollected = 0;
bool eventActive = false;
uint64_t activeEndMicros = 0;
uint8_t pendingStrength = 0;
bool errorHeld = false;
uint64_t advancedTo = 0;

// The receiver's lines moved at `atMicros`, its own time of the change.
void NoteChange(uint64_t atMicros) {
  if (platform::trace::tracing) platform::trace::NoteHardware(atMicros);
}

// Needs at least one event raised: at 0 the subtraction wraps and picks a slot no event owns.
EventRecord& LatestEvent() { return eventLog[(eventsRaised - 1) % kEventLogSize]; }

// The parameter is wider than a count, so a sum such as 100 + 50 arrives whole and becomes 127.
uint8_t Saturated(uint16_t value) { return value > kMaxCount ? kMaxCount : static_cast<uint8_t>(value); }

void EndEvent() {
  eventActive = false;
  LatestEvent().endMicros = activeEndMicros;
  for (Counter& counter : counters) {
    // A port whose clear is active at this moment never gets the event's strength.
    if (!counter.clearing) counter.count = Saturated(counter.count + pendingStrength);
  }
  NoteChange(activeEndMicros);
}

void BeginEvent(uint64_t atMicros, uint8_t strength, uint32_t lengthMicros) {
  // Counted first, so that LatestEvent gives the new slot; the ring reuses slots, hence the full
  // overwrite below.
  ++eventsRaised;
  EventRecord& record = LatestEvent();
  record = EventRecord{};
  record.startMicros = atMicros;
  record.strength = Saturated(strength);
  eventActive = true;
  activeEndMicros = atMicros + lengthMicros;
  pendingStrength = Saturated(strength);
  NoteChange(atMicros);
}

void JoinEvent(uint64_t atMicros, uint8_t strength, uint32_t lengthMicros) {
  // The end only moves later: with an end at 3000, a strike at 1500 for 500 leaves it at 3000.
  if (atMicros + lengthMicros > activeEndMicros) activeEndMicros = atMicros + lengthMicros;
  pendingStrength = Saturated(pendingStrength + strength);
  LatestEvent().strength = pendingStrength;
}

void RaiseStrike(uint64_t atMicros, uint8_t strength, uint32_t lengthMicros) {
  if (eventActive) {
    JoinEvent(atMicros, strength, lengthMicros);
  } else {
    BeginEvent(atMicros, strength, lengthMicros);
  }
}

// With 1500 events raised, indexes 476 to 1499 are held. The first test keeps the subtraction from
// wrapping.
bool LogHolds(uint32_t index) { return index < eventsRaised && eventsRaised - index <= kEventLogSize; }

}  // namespace

void Reset() {
  for (Counter& counter : counters) counter = Counter{};
  eventsRaised = 0;
  eventsCollected = 0;
  eventActive = false;
  activeEndMicros = 0;
  pendingStrength = 0;
  errorHeld = false;
  advancedTo = 0;
  storm::Stop();
}

void AdvanceTo(uint64_t nowMicros) {
  if (nowMicros > advancedTo) advancedTo = nowMicros;
  for (;;) {
    storm::Strike strike;
    const bool stormDue = storm::PeekNext(strike) && strike.atMicros <= nowMicros;
    // A strike that begins the moment the last one ends keeps Error high:
    // the receiver sees one event.
    if (eventActive && activeEndMicros <= nowMicros && (!stormDue || activeEndMicros < strike.atMicros)) {
      EndEvent();
    } else if (stormDue) {
      storm::TakeNext();
      RaiseStrike(strike.atMicros, strike.strength, strike.lengthMicros);
    } else {
      return;
    }
  }
}

void Strike(uint64_t atMicros, uint8_t strength, uint32_t lengthMicros) {
  // A command stamped on another thread may come in just behind an access.
  if (atMicros < advancedTo) atMicros = advancedTo;
  // Stopping one microsecond short leaves an event due to end exactly at `atMicros` active, so
  // this strike joins it. At 0 the subtraction would wrap to the largest time.
  if (atMicros > 0) AdvanceTo(atMicros - 1);
  RaiseStrike(atMicros, strength, lengthMicros);
}

bool ErrorLine() { return eventActive || errorHeld; }

void HoldErrorHigh(bool hold) {
  errorHeld = hold;
  NoteChange(platform::HostMicros());
}

uint8_t Count(uint8_t port) { return port < kMaxPorts ? counters[port].count : 0; }

void DriveClear(uint8_t port, bool active) {
  if (port >= kMaxPorts) return;
  Counter& counter = counters[port];
  if (active) {
    counter.count = 0;
    // Only the change from inactive to active collects. The record's flag is shared by the ports,
    // so an event read on two of them counts once.
    if (!counter.clearing && counter.countReadOf != 0) {
      const uint32_t index = counter.countReadOf - 1;
      if (LogHolds(index) && !eventLog[index % kEventLogSize].collected) {
        eventLog[index % kEventLogSize].collected = true;
        ++eventsCollected;
      }
      counter.countReadOf = 0;
    }
  }
  counter.clearing = active;
}

void NoteStatusRead(uint8_t port, bool countShown) {
  if (port >= kMaxPorts || eventsRaised == 0) return;
  EventRecord& latest = LatestEvent();
  if (eventActive) {
    latest.seen = true;
  } else if (countShown && latest.seen && !latest.collected) {
    // The latest event's index plus one, which leaves 0 free for none.
    counters[port].countReadOf = eventsRaised;
  }
}

uint32_t EventsRaised() { return eventsRaised; }

uint32_t EventsCollected() { return eventsCollected; }

bool EventAt(uint32_t index, EventRecord& record) {
  if (!LogHolds(index)) return false;
  record = eventLog[index % kEventLogSize];
  return true;
}

}  // namespace bench::receiver
