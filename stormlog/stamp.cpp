// Stamps and log texts. The hours value is worked out in whole millionths
// of an hour instead of floating point: exact, and the same on every
// platform, with no division wider than 32 bits (the DOS build has no
// helper routines for 64-bit division).
#include "stormlog/stamp.h"

namespace stormlog {
namespace {

constexpr int16_t kStepMillis = 11;
constexpr int16_t kMaxMilliStamp = 32767;
// The millisecond field has three columns; a stamp past the end of its
// second shows as its last millisecond, so the event line keeps its columns
// and never claims a second the clock had not reached.
constexpr int16_t kMaxShownMillis = 999;
constexpr uint8_t kHoursTextWidth = 10;

void AppendDigits(lpt::Text& text, uint32_t value, uint8_t digits) {
  char buffer[10];
  for (uint8_t i = digits; i > 0; --i) {
    buffer[i - 1] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  text.Append(lpt::TextView(buffer, digits));
}

uint8_t DigitCount(uint32_t value) {
  uint8_t count = 1;
  while (value >= 10) {
    value /= 10;
    ++count;
  }
  return count;
}

lpt::Text HoursText(uint32_t microHours) {
  const uint32_t whole = microHours / 1000000u;
  lpt::Text text;
  for (uint8_t n = static_cast<uint8_t>(DigitCount(whole) + 7); n < kHoursTextWidth; ++n) text.Append(' ');
  AppendDigits(text, whole, DigitCount(whole));
  text.Append('.');
  AppendDigits(text, microHours % 1000000u, 6);
  return text;
}

uint32_t ShownMillis(int16_t milliStamp) {
  return static_cast<uint32_t>(milliStamp > kMaxShownMillis ? kMaxShownMillis : (milliStamp < 0 ? 0 : milliStamp));
}

}  // namespace

platform::TimeOfDay TimeForDate(const platform::TimeOfDay& before, const platform::TimeOfDay& after,
                                const platform::CalendarDate& date, const platform::CalendarDate& dateAfter) {
  const bool midnightPassed = MicroHours(after, 0) < MicroHours(before, 0);
  const bool dateIsNewDay = date == dateAfter;
  return midnightPassed && dateIsNewDay ? after : before;
}

int16_t TakeMilliStamp(StampMemory& memory, uint8_t hundredths) {
  if (memory.hasPrevious && hundredths == memory.lastHundredths) {
    // Saturates instead of wrapping into negative milliseconds.
    memory.milliStamp = memory.milliStamp > kMaxMilliStamp - kStepMillis
                            ? kMaxMilliStamp
                            : static_cast<int16_t>(memory.milliStamp + kStepMillis);
  } else {
    memory.hasPrevious = true;
    memory.lastHundredths = hundredths;
    memory.milliStamp = static_cast<int16_t>(10 * hundredths);
  }
  return memory.milliStamp;
}

uint32_t MicroHours(const platform::TimeOfDay& time, int16_t milliStamp) {
  const uint32_t seconds = (uint32_t{time.hour} * 60u + time.minute) * 60u + time.second;
  const uint32_t millis = seconds * 1000u + static_cast<uint32_t>(milliStamp < 0 ? 0 : milliStamp);
  // One millionth of an hour is 3.6 ms: round millis / 3.6 to the nearest.
  return (millis * 10u + 18u) / 36u;
}

lpt::Text TimeText(const platform::TimeOfDay& time, int16_t milliStamp) {
  lpt::Text text;
  AppendDigits(text, time.hour, 2);
  text.Append(':');
  AppendDigits(text, time.minute, 2);
  text.Append(':');
  AppendDigits(text, time.second, 2);
  text.Append(':');
  AppendDigits(text, ShownMillis(milliStamp), 3);
  text.Append("  ");
  text.Append(HoursText(MicroHours(time, milliStamp)));
  return text;
}

lpt::Text DateText(const platform::CalendarDate& date) {
  lpt::Text text;
  AppendDigits(text, date.year, 4);
  text.Append('/');
  AppendDigits(text, date.month, 2);
  text.Append('/');
  AppendDigits(text, date.day, 2);
  return text;
}

lpt::Text IsoText(const platform::CalendarDate& date, const platform::TimeOfDay& time, int16_t milliStamp) {
  lpt::Text text;
  AppendDigits(text, date.year, 4);
  text.Append('-');
  AppendDigits(text, date.month, 2);
  text.Append('-');
  AppendDigits(text, date.day, 2);
  text.Append('T');
  AppendDigits(text, time.hour, 2);
  text.Append(':');
  AppendDigits(text, time.minute, 2);
  text.Append(':');
  AppendDigits(text, time.second, 2);
  text.Append('.');
  AppendDigits(text, ShownMillis(milliStamp), 3);
  return text;
}

lpt::Text EventReportText(lpt::TextView isoText, uint8_t strength, int16_t waits) {
  lpt::Text text(isoText);
  text.Append(" strength ");
  AppendDigits(text, strength, DigitCount(strength));
  text.Append(" waits ");
  const uint32_t count = static_cast<uint32_t>(waits < 0 ? 0 : waits);
  AppendDigits(text, count, DigitCount(count));
  return text;
}

lpt::Text LogFileName(const platform::CalendarDate& date) {
  lpt::Text text;  // not Text(kLogFolder): -Os would keep that as a 256-byte image
  text.Append(kLogFolder);
  text.Append('\\');
  AppendDigits(text, date.year, 4);
  AppendDigits(text, date.month, 2);
  AppendDigits(text, date.day, 2);
  text.Append(".GEW");
  return text;
}

lpt::Text StrengthText(uint8_t strength) {
  lpt::Text text;
  AppendDigits(text, strength, DigitCount(strength));
  return text;
}

lpt::Text EventLine(lpt::TextView dateText, lpt::TextView timeText, lpt::TextView strengthText) {
  lpt::Text line(dateText);
  line.Append(" @ ");
  line.Append(timeText);
  line.Append("  =  ");
  line.Append(strengthText);
  return line;
}

}  // namespace stormlog
