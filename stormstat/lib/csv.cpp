/*
 * Turns a day's events into CSV text, one row for each event. The constructor writes the column
 * header; after that BeginDay sets the date, the Strike calls gather rows in memory, and EndDay
 * sorts them, formats them into one buffer and hands it to the stream in a single write. Each row
 * carries both its true time, which gives the order and the UTC form, and its local time of day,
 * which gives the local form. Local rows take their date from BeginDay, so it must come before
 * EndDay.
 */
#include "stormstat/lib/csv.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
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
  rows_.clear();
}

void CsvWriter::Strike(const EventLine& event, TrueMillis at) { rows_.push_back({at, event.millis, event.strength}); }

void CsvWriter::StrikeAll(const EventLine* events, const TrueMillis* at, size_t count) {
  // Appends after the rows already there, so batches and single strikes can mix within a day.
  const size_t start = rows_.size();
  rows_.resize(start + count);
  Row* row = rows_.data() + start;
  for (size_t i = 0; i < count; ++i) row[i] = {at[i], events[i].millis, events[i].strength};
}

namespace {

// Digits written by hand: a year of rows is millions of them.
char* Digits(char* out, uint32_t value, int width) {
  // Filled from the right and padded with zeros: 7 in width 2 gives "07". A value wider than the
  // width loses its leading digits.
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + width;
}

// "1999-07-14T" into `out`.
char* DatePart(char* out, const Date& date) {
  out = Digits(out, static_cast<uint32_t>(date.year), 4);
  *out++ = '-';
  out = Digits(out, static_cast<uint32_t>(date.month), 2);
  *out++ = '-';
  out = Digits(out, static_cast<uint32_t>(date.day), 2);
  *out++ = 'T';
  return out;
}

// "00" to "99", two digits a look-up.
constexpr std::array<char, 200> kTwoDigits = [] {
  std::array<char, 200> digits{};
  for (size_t i = 0; i < 100; ++i) {
    digits[2 * i] = static_cast<char>('0' + i / 10);
    digits[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return digits;
}();

char* TwoDigits(char* out, uint32_t value) {
  // The value must be below 100, or the copy reads past the table.
  std::memcpy(out, &kTwoDigits[2 * value], 2);
  return out + 2;
}

// "15:32:07.450" into `out`, from the ms of a day.
char* TimePart(char* out, uint32_t millis) {
  // 55927450 ms is 55927 s and 450 ms: 15 hours leave 1927 s, which is 32 minutes and 7 seconds.
  const uint32_t seconds = millis / 1000, milli = millis - seconds * 1000;
  const uint32_t hours = seconds / 3600, rest = seconds - hours * 3600, minutes = rest / 60;
  out = TwoDigits(out, hours);
  *out++ = ':';
  out = TwoDigits(out, minutes);
  *out++ = ':';
  out = TwoDigits(out, rest - minutes * 60);
  *out++ = '.';
  *out++ = static_cast<char>('0' + milli / 100);
  return TwoDigits(out, milli % 100);
}

// The longest row: a timestamp with its offset, a comma, 127 and the LF.
constexpr size_t kLongestRow = 40;

}  // namespace

void CsvWriter::EndDay() {
  // In order of time, lines of one millisecond in the order of their lines.
  const auto earlier = [](const Row& a, const Row& b) { return a.at < b.at; };
  // The sort must be stable, or rows of equal time could change places.
  if (!std::is_sorted(rows_.begin(), rows_.end(), earlier)) std::stable_sort(rows_.begin(), rows_.end(), earlier);
  // Written straight into the day's text: a row is at most kLongestRow.
  text_.resize(rows_.size() * kLongestRow);
  // Nothing below checks for room; a longer row needs a larger kLongestRow.
  char* end = text_.data();
  std::string offsetText;
  int64_t offsetOf = INT64_MIN;
  const int64_t dayStart = int64_t{DayNumber(date_)} * kMillisPerDay;
  char datePart[16];
  const size_t dateLength = static_cast<size_t>(DatePart(datePart, date_) - datePart);
  for (const Row& r : rows_) {
    if (utc_) {
      // Rounds down, where plain division would round towards zero: -1 ms falls on day -1, at
      // 23:59:59.999.
      const int64_t day = r.at >= 0 ? r.at / kMillisPerDay : (r.at - kMillisPerDay + 1) / kMillisPerDay;
      end = DatePart(end, DateOfDayNumber(static_cast<int32_t>(day)));
      end = TimePart(end, static_cast<uint32_t>(r.at - day * kMillisPerDay));
      *end++ = 'Z';
    } else {
      end = std::copy(datePart, datePart + dateLength, end);
      end = TimePart(end, r.millis);
      // Local minus true time is the offset: 15:32 local at 13:32 UTC gives 7200 s. Its text is
      // rebuilt only when it changes between rows.
      const int64_t offset = (dayStart + r.millis - r.at) / 1000;
      if (offset != offsetOf) {
        offsetOf = offset;
        offsetText = OffsetText(static_cast<int32_t>(offset));
      }
      end = std::copy(offsetText.begin(), offsetText.end(), end);
    }
    *end++ = ',';
    const uint32_t strength = static_cast<uint32_t>(r.strength);
    end = Digits(end, strength, strength >= 100 ? 3 : strength >= 10 ? 2 : 1);
    *end++ = '\n';
  }
  // Cuts off the unused room, so that only finished rows are written.
  text_.resize(static_cast<size_t>(end - text_.data()));
  out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
  rows_.clear();
}

}  // namespace stormstat
