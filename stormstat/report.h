// The text outputs: the table of days (one row a day, a total row under
// several) and the hour-by-hour view of one day with its storm episodes.
// Both fit in 80 columns; bars and sparklines are Unicode block characters.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "stormstat/daystats.h"
#include "stormstat/storms.h"
#include "stormstat/dayline.h"

namespace stormstat {

// `counts` as block characters ▁..█, one per count, scaled to the largest;
// a blank for 0.
std::string Sparkline(const uint64_t* counts, size_t n);
// A bar of `value` against `largest` in at most `width` columns, in eighths
// of a column (at least a sliver for anything above 0).
std::string Bar(uint64_t value, uint64_t largest, int width);

// hh:mm:ss and hh:mm of a millisecond of the day.
std::string ClockText(uint32_t millis);
std::string MinuteText(uint32_t millis);

class DayTable {
 public:
  explicit DayTable(std::ostream& out) : out_(out) {}
  void Row(const Date& date, const DayStats& day);
  // The total row, when more than one day was shown.
  void End();

 private:
  void Header();

  std::ostream& out_;
  bool headerShown_ = false;
  Totals totals_;
};

// The list of storms, one a row, and how many.
void WriteStormList(std::ostream& out, const std::vector<Storm>& storms, int gapMinutes);

// `hasFile` false: no day file of that date was found.
void WriteDayView(std::ostream& out, const Date& date, const DayStats& day, bool hasFile);

}  // namespace stormstat
