// What the logger writes, read back by stormstat's parser: every stamp the
// logger can build (including a run of events in one clock tick, whose
// milliseconds pass 999) is an event line of its date, time and strength.
#include <gtest/gtest.h>

#include <string>

#include "stormlog/stamp.h"
#include "stormstat/lib/dayline.h"

namespace {

std::string Str(lpt::TextView text) { return std::string(text.chars, text.length); }

std::string LoggedLine(const platform::CalendarDate& date, const platform::TimeOfDay& time, int16_t milliStamp,
                       uint8_t strength) {
  return Str(stormlog::EventLine(stormlog::DateText(date), stormlog::TimeText(time, milliStamp),
                                 stormlog::StrengthText(strength)));
}

TEST(ReadBackTest, EveryStampTheLoggerBuildsParses) {
  const platform::CalendarDate dates[] = {{1999, 7, 14}, {2000, 2, 29}, {2099, 12, 31}};
  const platform::TimeOfDay times[] = {{0, 0, 0, 0}, {9, 30, 0, 0}, {15, 32, 7, 45}, {23, 59, 59, 99}};
  for (const auto& date : dates) {
    for (const auto& time : times) {
      // Events in one clock tick, up to the stamp's saturation.
      stormlog::StampMemory memory;
      for (int event = 0; event < 3100; ++event) {
        const int16_t stamp = stormlog::TakeMilliStamp(memory, time.hundredths);
        const uint8_t strength = static_cast<uint8_t>(event % 128);
        const std::string line = LoggedLine(date, time, stamp, strength);
        stormstat::EventLine parsed;
        std::string why;
        ASSERT_EQ(stormstat::ParseLine(line, parsed, &why), stormstat::LineKind::Event) << line << ": " << why;
        EXPECT_EQ(parsed.date, (stormstat::Date{date.year, date.month, date.day}));
        const uint32_t shown = stamp > 999 ? 999 : static_cast<uint32_t>(stamp);
        EXPECT_EQ(parsed.millis, ((time.hour * 60u + time.minute) * 60u + time.second) * 1000u + shown) << line;
        EXPECT_EQ(parsed.strength, strength);
      }
    }
  }
  stormstat::EventLine parsed;
  EXPECT_EQ(stormstat::ParseLine(Str(stormlog::kLogHeader), parsed), stormstat::LineKind::Header);
}

}  // namespace
