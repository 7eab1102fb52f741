// The text outputs: the table of days (a row for every day, a total row
// under several) and the hour-by-hour view of one day with its storm episodes.
// Both fit in 80 columns; bars and sparklines are Unicode block characters.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "stormstat/lib/coverage.h"
#include "stormstat/lib/daystats.h"
#include "stormstat/lib/sources.h"
#include "stormstat/lib/storms.h"
#include "stormstat/lib/dayline.h"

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

// A day as the table of days tells it (the web page's list of days too):
// its kind, and the hours recorded and missed (outside every run, without
// events; an hour still to come is neither).
struct DayRowCover {
  DayRecord record = DayRecord::NoFile;
  std::array<bool, 24> recorded{}, missed{};
};
// `hours`: the day's file's events per hour, or null for no file. `runLog`
// may be null; hours from `now` on are still to come.
DayRowCover CoverOfTableDay(const RunLog* runLog, const Date& date, const std::array<uint64_t, 24>* hours,
                            TrueMillis now);
// What the row of a day without a file says: "quiet", "not recorded",
// "partly recorded, hours 00-09" (only "partly recorded" when the hours are
// too many pieces to list) or "no file".
std::string MissingDayText(const DayRowCover& cover);

// The days of a table counted for the line under its total.
class DayCount {
 public:
  void Add(const DayRowCover& cover, bool hasFile, bool withEvents);
  // A day whose files could not be read: neither quiet nor missing.
  void AddNotRead() {
    ++days_;
    ++notRead_;
  }
  uint64_t Days() const { return days_; }
  // "27 days recorded (2 partly), 3 quiet, 4 not recorded" by the run log,
  // else "27 days with a file, 4 with no file".
  std::string Text(bool byRunLog) const;

 private:
  uint64_t days_ = 0, withFile_ = 0, notRead_ = 0, recorded_ = 0, partly_ = 0, quiet_ = 0, notRecorded_ = 0;
};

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
  // What a row needs of a day read from its file(s): made where the day
  // was read, so that a day's counters need not wait for the join.
  struct FileDay {
    Date date;
    uint64_t events = 0;
    uint64_t strengthSum = 0;
    int maxStrength = -1;
    uint32_t first = 0, last = 0;
    bool firstSecondPass = false, lastSecondPass = false;
    Busiest busiest;
    std::array<uint64_t, 24> hours{};
  };
  static FileDay RowOf(const Date& date, const DayStats& day);
  // A day read from its file(s); days in order of date.
  void Add(const Date& date, const DayStats& day) { Add(RowOf(date, day)); }
  void Add(const FileDay& row);
  // A day whose files could not be read (said already): no row of figures,
  // and neither quiet nor missing.
  void NotRead(const Date& date) { notRead_.push_back(date); }
  // Writes the rows: every day of `span`, or only the days added without
  // one; the total row and its count of days under several.
  void Write(const DayRange* span);

 private:
  using RowCover = DayRowCover;
  RowCover CoverOf(const Date& date, const FileDay* day) const;
  void Header(uint64_t largest, bool marks);
  std::string FileRow(const FileDay& day, const RowCover& cover, uint64_t largest) const;
  std::string MissingRow(const Date& date, const RowCover& cover) const;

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
