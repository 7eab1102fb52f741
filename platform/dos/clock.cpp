/*
 * Reads date and time through DOS interrupt 21h, and measures gaps by the BIOS tick count instead.
 */
#include "platform/clock.h"

#include "platform/dos/dos.h"
#include "platform/pcclock.h"

namespace platform {
namespace {

constexpr uint8_t kGetDate = 0x2A;
constexpr uint8_t kGetTime = 0x2C;

}  // namespace

TimeOfDay ReadTime() {
  dos::Registers r;
  r.ax = dos::WithHigh(kGetTime, 0);
  dos::Interrupt<dos::kDosServices>(r);
  TimeOfDay time;
  // DOS packs two binary fields into each register: CX = 0E1Eh gives hour 14, minute 30.
  time.hour = dos::HighByte(r.cx);
  time.minute = dos::LowByte(r.cx);
  time.second = dos::HighByte(r.dx);
  time.hundredths = dos::LowByte(r.dx);
  return time;
}

CalendarDate ReadDate() {
  dos::Registers r;
  r.ax = dos::WithHigh(kGetDate, 0);
  dos::Interrupt<dos::kDosServices>(r);
  CalendarDate date;
  // CX carries the full year, so 07CFh is 1999 and no century is added.
  date.year = r.cx;
  date.month = dos::HighByte(r.dx);
  date.day = dos::LowByte(r.dx);
  return date;
}

// The BIOS's tick count: the one clock that costs no port access.
ClockMark ReadClockMark() { return {dos::BiosTicks()}; }

uint32_t MicrosSurelyBetween(ClockMark earlier, ClockMark later) {
  // Both marks are raw ticks, not microseconds.
  return pcclock::MicrosSurelyBetweenTicks(earlier.value, later.value);
}

}  // namespace platform
