/*
 * Asks DOS for the time and date through INT 21h and unpacks the registers it answers in.
 */
#include "platform/clock.h"

#include "platform/dos/dos.h"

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
  // Each register carries two values: CX = 0E1Eh means hour 14, minute 30.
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
  // CX holds the full year, so no base year is added.
  date.year = r.cx;
  date.month = dos::HighByte(r.dx);
  date.day = dos::LowByte(r.dx);
  return date;
}

}  // namespace platform
