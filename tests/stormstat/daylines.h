// Day-file lines built the way the logger builds them, for the tests and
// the benchmark (tests/support/dayfile.sh is the same for the shell tests).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "stormstat/lib/dayline.h"
#include "tests/support/dayfile.h"

namespace stormstattest {

inline const std::string kHeader = dayfiletest::kHeaderText;

// An event line as the logger writes it, without its line end.
inline std::string Line(const stormstat::Date& date, uint32_t millis, int strength) {
  const uint32_t microHours = (millis * 10u + 18u) / 36u;
  const uint32_t seconds = millis / 1000;
  char hours[16], line[96];
  std::snprintf(hours, sizeof hours, "%u.%06u", microHours / 1000000u, microHours % 1000000u);
  std::snprintf(line, sizeof line, "%04d/%02d/%02d @ %02u:%02u:%02u:%03u  %10s  =  %d", date.year, date.month,
                date.day, seconds / 3600, seconds / 60 % 60, seconds % 60, millis % 1000, hours, strength);
  return line;
}

inline std::string Line(int year, int month, int day, int hour, int minute, int second, int milli, int strength) {
  const auto millis = static_cast<uint32_t>(((hour * 60 + minute) * 60 + second) * 1000 + milli);
  return Line(stormstat::Date{year, month, day}, millis, strength);
}

// The line with the CR LF the logger ends it with.
inline std::string CrLf(const std::string& line) { return line + "\r\n"; }

}  // namespace stormstattest
