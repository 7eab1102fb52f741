// The thunderstorm receiver behind select line 14 of the board on each port.
// The sky is one for all ports: every receiver hears the same strikes and
// raises Error for the same events, while each keeps its own 7-bit count.
// An event is one high phase of Error; strikes that overlap it join it.
#pragma once

#include <cstdint>

#include "bench/bench.h"

namespace bench::receiver {

constexpr uint8_t kMaxCount = 127;
constexpr uint32_t kDefaultStrikeMicros = 2000;
constexpr uint32_t kEventLogSize = 1024;

// No events, counts 0, Error released, no storm.
void Reset();

// A strike at `atMicros` (one before the last time advanced to is taken as
// made then): Error high
// for `lengthMicros`, the count raised by `strength` when the event ends.
void Strike(uint64_t atMicros, uint8_t strength, uint32_t lengthMicros);

// Ends events and lets the storm strike up to `nowMicros`.
void AdvanceTo(uint64_t nowMicros);

// The Error line as the receiver drives it.
bool ErrorLine();
void HoldErrorHigh(bool hold);

uint8_t Count(uint8_t port);

// The receiver's clear input: active while line 14 is selected and Strobe is low.
void DriveClear(uint8_t port, bool active);

// A read of the status register on `port`, with the count on the status
// lines when `countShown` (line 14 selected).
void NoteStatusRead(uint8_t port, bool countShown);

uint32_t EventsRaised();
uint32_t EventsCollected();
bool EventAt(uint32_t index, EventRecord& record);

}  // namespace bench::receiver
