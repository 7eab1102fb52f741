#include "stormstat/lib/csv.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace stormstat {

std::string IsoTimestamp(const Date& date, uint32_t millis) {
  char buffer[40];
  const uint32_t seconds = millis / 1000;
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02u:%02u:%02u.%03u", date.year, date.month, date.day,
                seconds / 3600, seconds / 60 % 60, seconds % 60, millis % 1000);
  return buffer;
}

CsvWriter::CsvWriter(std::ostream& out, bool utc) : out_(out), utc_(utc) { out_ << kCsvHeader << '\n'; }

void CsvWriter::BeginDay(const Date& date) {
  date_ = date;
  events_.clear();
}

void CsvWriter::Event(const EventLine& event) { events_.emplace_back(event.millis, event.strength); }

void CsvWriter::EndDay() {
  // True times in the order of the lines, so that the repeated hour
  // follows the first; then in order of time, lines of one millisecond
  // in the order of their lines.
  rows_.clear();
  for (const auto& [millis, strength] : events_) {
    const TrueMillis at = zone_.TrueOfLocalAfter(date_, millis, last_);
    rows_.push_back({at, millis, strength});
    last_ = at;
  }
  std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) { return a.at < b.at; });
  for (const Row& row : rows_) {
    if (utc_) {
      const int64_t day = row.at >= 0 ? row.at / kMillisPerDay : (row.at - kMillisPerDay + 1) / kMillisPerDay;
      out_ << IsoTimestamp(DateOfDayNumber(static_cast<int32_t>(day)), static_cast<uint32_t>(row.at - day * kMillisPerDay))
           << 'Z';
    } else {
      const int32_t offset = static_cast<int32_t>((int64_t{DayNumber(date_)} * kMillisPerDay + row.millis - row.at) / 1000);
      out_ << IsoTimestamp(date_, row.millis) << OffsetText(offset);
    }
    out_ << ',' << row.strength << '\n';
  }
  events_.clear();
  if (!rows_.empty()) last_ = rows_.back().at;
}

}  // namespace stormstat
