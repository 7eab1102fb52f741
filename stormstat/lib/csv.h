// Every event as a CSV row for spreadsheets: an ISO 8601 local timestamp
// with milliseconds and its offset from UTC (so the hour repeated at the
// end of summer time sorts and reads right), or UTC itself, and the
// strength, in order of time.
//
//   timestamp,strength
//   1999-07-14T15:32:07.450+02:00,42
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "stormstat/lib/clock.h"
#include "stormstat/lib/sources.h"

namespace stormstat {

constexpr const char* kCsvHeader = "timestamp,strength";

// 1999-07-14T15:32:07.450
std::string IsoTimestamp(const Date& date, uint32_t millis);

// Keeps one day's events at a time (to put them in order of time) and
// writes them at the end of the day.
class CsvWriter : public DaySink {
 public:
  // `utc`: timestamps in UTC ("...Z") instead of local time.
  explicit CsvWriter(std::ostream& out, bool utc = false);
  void BeginDay(const Date& date) override;
  void EndDay() override;

 protected:
  void Strike(const EventLine& event, TrueMillis at) override;
  void StrikeAll(const EventLine* events, const TrueMillis* at, size_t count) override;

 private:
  struct Row {
    TrueMillis at;
    uint32_t millis;
    int strength;
  };
  std::ostream& out_;
  bool utc_;
  Date date_;
  std::vector<Row> rows_;  // in the order of the lines
  std::string text_;
};

}  // namespace stormstat
