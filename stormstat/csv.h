// Every event as a CSV row for spreadsheets: an ISO 8601 local timestamp
// with milliseconds and the strength, in order of time.
//
//   timestamp,strength
//   1999-07-14T15:32:07.450,42
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "stormstat/sources.h"

namespace stormstat {

constexpr const char* kCsvHeader = "timestamp,strength";

// 1999-07-14T15:32:07.450
std::string IsoTimestamp(const Date& date, uint32_t millis);

// Keeps one day's events at a time (to put them in order of time) and
// writes them at the end of the day.
class CsvWriter : public DaySink {
 public:
  explicit CsvWriter(std::ostream& out);
  void BeginDay(const Date& date) override;
  void Event(const EventLine& event) override;
  void EndDay() override;

 private:
  std::ostream& out_;
  Date date_;
  std::vector<std::pair<uint32_t, int>> events_;
};

}  // namespace stormstat
