/*
 * Turns a day's events into CSV rows. BeginDay sets the date and drops leftovers, Event just
 * collects, and EndDay sorts and writes.
 */
#include "stormstat/csv.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace stormstat {

std::string IsoTimestamp(const Date& date, uint32_t millis) {
  char buffer[40];
  const uint32_t seconds = millis / 1000;
  // 55927450 ms gives 55927 s: hour 15, minute 932 % 60 = 32, second 7, then .450.
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02u:%02u:%02u.%03u", date.year, date.month, date.day,
                seconds / 3600, seconds / 60 % 60, seconds % 60, millis % 1000);
  return buffer;
}

// Written at construction, so a run without events still yields the header row.
CsvWriter::CsvWriter(std::ostream& out) : out_(out) { out_ << kCsvHeader << '\n'; }

void CsvWriter::BeginDay(const Date& date) {
  date_ = date;
  events_.clear();
}

void CsvWriter::Event(const EventLine& event) { events_.emplace_back(event.millis, event.strength); }

void CsvWriter::EndDay() {
  // Stable: events of one millisecond keep the order of their lines.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [millis, strength] : events_) {
    out_ << IsoTimestamp(date_, millis) << ',' << strength << '\n';
  }
  events_.clear();
}

}  // namespace stormstat
