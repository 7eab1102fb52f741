// The exchange with the thunderstorm receiver on the board's select line 14:
// an event raises the Error line, its 7-bit count is read through the board
// once Error is low again, and low pulses on Strobe clear the count.
#pragma once

#include <cstdint>

namespace stormlog {

constexpr int16_t kReceiverLine = 14;

// The count read at the last event, 0..127.
extern uint8_t Strength;
// Status reads of the last event's wait, 1..32767 (saturated).
extern int16_t WaitCount;

// A wait for the end of an event gives up after this long: far above any
// real event, and short enough that F10 still ends the program soon when
// the line never falls (no receiver, nothing plugged in).
constexpr uint32_t kWaitLimitMs = 1000;

// The receiver's shortest Error pulse: looks at the line further apart
// than this may let a whole event come and go unseen.
constexpr uint32_t kShortestPulseMicros = 1000;

// The module's start-up: no line given up on.
void StartReceiver();

// For the poll, right before its status read: true when this look comes
// surely later than kShortestPulseMicros after the last look at the line
// or the count (the poll was held up: the scheduler gave the processor to
// others, a slow pass). A clock reading only, no port access.
bool LookComesLate();

// True when the poll's status byte starts an event: Error high, and not the
// same high phase that an earlier wait gave up on. The first low reading
// after such a phase clears the count it may have left behind.
bool EventBegins(uint8_t status);

// The count on the status lines, 0..127.
uint8_t ReadStrength();

// Waits for Error low, counting WaitCount, then reads Strength and clears
// the count. False when Error stayed high for kWaitLimitMs: no count is
// read, and the line is not taken as a new event until it has been low.
bool CollectEvent();

// After a short pause of the poll (an event's file step): when Error is
// low and the count is not 0, a strike came and went unseen; gives its
// count and clears it with the reset pulses. False, touching nothing, when
// Error is high (the next EventBegins then says so, even if the line has
// fallen by then) or the count is 0; false too when the pulses do not clear
// the count (no strike's count then).
bool TakeCountLeftUnseen(uint8_t& count);

// F3: two reset pulses 15 ms apart, then the count shown at (51, 11).
void ResetReceiverCounter();

// The same reset pulses without F3's field, for the times the program was
// not watching (start, help, test signal, a stop from outside): gives the
// count read just before them, which belongs to no event it saw.
uint8_t ClearUnwatchedCount();

}  // namespace stormlog
