// The text outputs: the table of days (a row for every day, a total row
// under several) and the hour-by-hour view of one day with its storm episodes.
// Both fit in 80 columns; bars and sparklines are Unicode block characters.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "stormstat/coverage.h"
#include "stormstat/daystats.h"
#include "stormstat/sources.h"
#include "stormstat/storms.h"
#include "stormstat/dayline.h"

namespace stormstat {

// `counts` as block characters ▁..█, one per count, scaled to the largest
// (or to `largest`, the scale a table's rows share); a blank for 0.
std::string Sparkline(const uint64_t* counts, size_t n);
std::string Sparkline(const uint64_t* counts, size_t n, uint64_t largest);
// A bar of `value` against `largest` in at most `width` columns, in eighths
// of a column (at least a sliver for anything above 0).
std::string Bar(uint64_t value, uint64_t largest, int width);

// hh:mm:ss and hh:mm of a millisecond of the day.
std::string ClockText(uint32_t millis);
std::string MinuteText(uint32_t millis);

// The table of days: a row for every day of the span, a day without a file
// said as what it was (quiet, not recorded, partly recorded, or only "no
// file" without a run log), and a total row with the days counted. The
// rows are written at the end, as their sparklines share one scale.
class DayTable {
 public:
  // `runLog` may be null; hours from `now` on are still to come, neither
  // recorded nor missed.
  explicit DayTable(std::ostream& out, const RunLog* runLog = nullptr, TrueMillis now = INT64_MAX)
      : out_(out), runLog_(runLog), now_(now) {}
  // A day read from its file(s); days in order of date.
  void Add(const Date& date, const DayStats& day);
  // A day whose files could not be read (said already): no row of figures,
  // and neither quiet nor missing.
  void NotRead(const Date& date) { notRead_.push_back(date); }
  // Writes the rows: every day of `span`, or only the days added without
  // one; the total row and its count of days under several.
  void Write(const DayRange* span);

 private:
  struct FileDay {
    Date date;
    uint64_t events = 0;
    uint64_t strengthSum = 0;
    int maxStrength = -1;
    uint32_t first = 0, last = 0;
    Busiest busiest;
    std::array<uint64_t, 24> hours{};
  };
  struct Count {
    uint64_t days = 0, withFile = 0, notRead = 0, recorded = 0, partly = 0, quiet = 0, notRecorded = 0;
  };
  // A day's hours as the row shows them: recorded, missed (outside every
  // run, without events), or still to come.
  struct RowCover {
    DayRecord record = DayRecord::NoFile;
    std::array<bool, 24> recorded{}, missed{};
  };
  RowCover CoverOf(const Date& date, const FileDay* day) const;
  void Header(uint64_t largest, bool marks);
  std::string FileRow(const FileDay& day, const RowCover& cover, uint64_t largest) const;
  std::string MissingRow(const Date& date, const RowCover& cover) const;
  void CountDay(Count& count, const RowCover& cover, const FileDay* day) const;
  std::string CountText(const Count& count) const;

  std::ostream& out_;
  const RunLog* runLog_;
  TrueMillis now_;
  std::vector<FileDay> days_;
  std::vector<Date> notRead_;
  Totals totals_;
};

// The list of storms, one a row, and how many.
void WriteStormList(std::ostream& out, const std::vector<Storm>& storms, int gapMinutes);

// `hasFile` false: no day file of that date was found.
void WriteDayView(std::ostream& out, const Date& date, const DayStats& day, bool hasFile);

}  // namespace stormstat
