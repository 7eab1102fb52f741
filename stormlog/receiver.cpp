// The line sequences of the receiver. Status bits are used as read: the
// port's inversion of Busy goes into bit 3 of the count uncorrected, as the
// receiver's wiring expects.
#include "stormlog/receiver.h"

#include "lptport/board.h"
#include "lptport/lines.h"
#include "lptport/outputimages.h"
#include "lptport/portselect.h"
#include "platform/clock.h"
#include "platform/portio.h"
#include "platform/speaker.h"
#include "screenkit/textout.h"

namespace stormlog {

uint8_t Strength = 0;
int16_t WaitCount = 0;

namespace {

constexpr int16_t kMaxWaitCount = 32767;
constexpr uint16_t kResetPauseMs = 15;
constexpr uint32_t kMillisPerDay = 86400000u;
// Reads between two looks at the clock: the clock costs more than a port
// read on every platform, and the wait should count reads, not clock calls.
constexpr uint32_t kReadsPerClockLook = 64;

constexpr uint8_t kResetPulses[] = {0, 0, 1, 1, 0, 0, 1};

// Set when a wait gave up on a line that stayed high.
bool LineGivenUp = false;

// Set when the look after a file step saw Error high: that event is the
// next poll's even where the line fell meanwhile, since a port that keeps
// its edges (GPIO) shows a pulse that is over to one read only.
bool RiseSeenMeanwhile = false;

// The last look at the Error line or the count.
platform::ClockMark LastLook;

uint8_t ReadStatus() { return platform::PortRead(lptport::StatusPort); }

bool ErrorHigh(uint8_t status) {
  return lptport::LineLevel(status, lptport::kLineStraight, lptport::kErrorBitNumber) == lptport::kLevelHigh;
}

uint32_t MillisOfDay(const platform::TimeOfDay& time) {
  return ((uint32_t{time.hour} * 60u + time.minute) * 60u + time.second) * 1000u + time.hundredths * 10u;
}

// The time of day is the only clock the core has; a reading below the
// start means midnight has passed.
uint32_t MillisSince(uint32_t start) {
  const uint32_t now = MillisOfDay(platform::ReadTime());
  return now >= start ? now - start : now + kMillisPerDay - start;
}

void SendResetPulses() {
  for (uint8_t level : kResetPulses) lptport::SetStrobe(level);
}

}  // namespace

void StartReceiver() {
  LineGivenUp = false;
  RiseSeenMeanwhile = false;
  LastLook = platform::ReadClockMark();
  Strength = 0;
  WaitCount = 0;
}

bool EventBegins(uint8_t status) {
  const bool riseSeen = RiseSeenMeanwhile;
  RiseSeenMeanwhile = false;
  if (ErrorHigh(status)) return !LineGivenUp;
  if (riseSeen) return true;
  if (LineGivenUp) {
    // Whatever the receiver counted while its line was stuck belongs to no
    // event; it must not be added to the next one.
    LineGivenUp = false;
    lptport::SelectBoardLine(kReceiverLine, 0);
    SendResetPulses();
  }
  return false;
}

bool LookComesLate() {
  const platform::ClockMark now = platform::ReadClockMark();
  const bool late = platform::MicrosSurelyBetween(LastLook, now) > kShortestPulseMicros;
  LastLook = now;
  return late;
}

uint8_t ReadStrength() {
  // A read of the count is a look too: what came before it is in it.
  LastLook = platform::ReadClockMark();
  lptport::SelectBoardLine(kReceiverLine, 0);
  lptport::SetSelectIn(0);
  const uint8_t low = static_cast<uint8_t>(ReadStatus() >> 4);
  lptport::SetSelectIn(1);
  const uint8_t high = static_cast<uint8_t>(ReadStatus() & 0xF0);
  return static_cast<uint8_t>((high + low) & 0x7F);
}

bool CollectEvent() {
  const uint32_t start = MillisOfDay(platform::ReadTime());
  uint32_t reads = 0;
  WaitCount = 0;
  for (;;) {
    if (WaitCount < kMaxWaitCount) ++WaitCount;
    if ((ReadStatus() & lptport::kErrorBit) == 0) break;
    if (++reads % kReadsPerClockLook == 0 && MillisSince(start) >= kWaitLimitMs) {
      LineGivenUp = true;
      return false;
    }
  }
  Strength = ReadStrength();
  SendResetPulses();
  return true;
}

bool TakeCountLeftUnseen(uint8_t& count) {
  if (ErrorHigh(ReadStatus())) {
    RiseSeenMeanwhile = true;
    return false;
  }
  count = ReadStrength();
  if (count == 0) return false;
  SendResetPulses();
  // A count the pulses do not clear is no strike's: a receiver that does
  // not reset, or none behind the board.
  return ReadStrength() == 0;
}

namespace {

void SendCounterReset() {
  lptport::SelectBoardLine(kReceiverLine, 0);
  lptport::SetStrobe(1);
  lptport::SetStrobe(0);
  lptport::SetStrobe(1);
  platform::DelayMs(kResetPauseMs);
  lptport::SetStrobe(0);
  lptport::SetStrobe(1);
}

}  // namespace

void ResetReceiverCounter() {
  SendCounterReset();
  screenkit::WriteNumAt(51, 11, "HIGH", ReadStrength(), 5, 0);
}

uint8_t ClearUnwatchedCount() {
  const uint8_t left = ReadStrength();
  SendCounterReset();
  return left;
}

}  // namespace stormlog
