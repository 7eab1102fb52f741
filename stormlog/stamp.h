// The time stamp of a lightning event and the texts built from it: pure
// values in, texts out, so that the rules can be checked without a screen,
// a port or a disk.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/text.h"

namespace stormlog {

// The folder of the day's files; the program never creates it.
constexpr lpt::TextView kLogFolder = "c:\\Zorodavi";

// The file's first line, written once when the day's file is created.
constexpr lpt::TextView kLogHeader = "Datum        Uhrzeit        in h          Staerke";

// What one event's stamp leaves for the next one.
struct StampMemory {
  bool hasPrevious = false;
  uint16_t lastHundredths = 0;
  int16_t milliStamp = 0;
};

// The time of day that goes with `date`, read between the time readings
// `before` and `after`; `dateAfter` is read after `after`. `before`, unless
// midnight passed between the time readings: then `dateAfter` is the new
// day's, and `date` is too when it equals it (the time is then `after`);
// a `date` that differs was read before midnight and keeps `before`.
platform::TimeOfDay TimeForDate(const platform::TimeOfDay& before, const platform::TimeOfDay& after,
                                const platform::CalendarDate& date, const platform::CalendarDate& dateAfter);

// The milliseconds of an event seen at the hundredths reading `hundredths`:
// events within one clock step (same reading as the previous event) are
// told apart by 11 ms each.
int16_t TakeMilliStamp(StampMemory& memory, uint8_t hundredths);

// The time of day in millionths of an hour, rounded to the nearest.
uint32_t MicroHours(const platform::TimeOfDay& time, int16_t milliStamp);

// hh:mm:ss:mmm, two blanks, the hours with 6 decimals in 10 columns.
lpt::Text TimeText(const platform::TimeOfDay& time, int16_t milliStamp);
// YYYY/MM/DD.
lpt::Text DateText(const platform::CalendarDate& date);
// c:\Zorodavi\YYYYMMDD.GEW
lpt::Text LogFileName(const platform::CalendarDate& date);
lpt::Text StrengthText(uint8_t strength);
// 2026-12-25T19:03:47.340: the stamp as ISO local time, the milliseconds
// as the day file shows them.
lpt::Text IsoText(const platform::CalendarDate& date, const platform::TimeOfDay& time, int16_t milliStamp);
// IsoText " strength " strength " waits " waits: an event's report line.
lpt::Text EventReportText(lpt::TextView isoText, uint8_t strength, int16_t waits);
// DateText " @ " TimeText "  =  " strength.
lpt::Text EventLine(lpt::TextView dateText, lpt::TextView timeText, lpt::TextView strengthText);

}  // namespace stormlog
