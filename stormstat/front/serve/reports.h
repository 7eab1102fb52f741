// The reports the web pages and the JSON show, read from the day files on
// each request (the folder is the only truth): a summary per day, kept
// only as long as its file is the same one, storms, months, and the CSV a
// day at a time.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "stormstat/lib/clock.h"
#include "stormstat/lib/csv.h"
#include "stormstat/lib/daystats.h"
#include "stormstat/lib/periods.h"
#include "stormstat/lib/report.h"
#include "stormstat/lib/sources.h"
#include "stormstat/lib/storms.h"

namespace stormstat::serve {

struct DaySummary {
  Date date;
  uint64_t events = 0;
  uint32_t first = 0;  // ms of the day; with events only
  uint32_t last = 0;
  // In the second pass of the hour the autumn change repeats.
  bool firstSecondPass = false, lastSecondPass = false;
  int maxStrength = -1;
  uint64_t strengthSum = 0;
  Busiest busiest;
  std::array<uint64_t, 24> hours{};
  std::array<int, 24> hourMaxStrengths{};
  // The hour the autumn change repeats, when its second pass has events:
  // its two passes apart (`hours` holds both).
  std::optional<std::pair<HourRow, HourRow>> repeatedHour;
  uint64_t badLines = 0;  // left out of the figures
};

// Day summaries kept by the identity of their files (device, inode, size,
// time of change), so that a page of days reads only what changed. Shared
// by the workers.
class SummaryCache {
 public:
  // The days of `files` (sorted as FindDayFiles gives them) that could be
  // read; `skipped` counts their bad lines.
  std::vector<DaySummary> Summaries(const std::vector<DayFile>& files, uint64_t& skipped);
  // Days read from their files rather than kept, since the start.
  uint64_t Reads() const;

 private:
  struct Identity {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t changed = 0;  // ns since 1970
    bool operator==(const Identity&) const = default;
  };
  struct Entry {
    std::vector<Identity> files;
    DaySummary day;
  };

  mutable std::mutex mutex_;
  std::map<int32_t, Entry> days_;  // by day number
  uint64_t reads_ = 0;
};

// A row of the list of days: a day with its file, or a day without one as
// the table of days says it; over a long span, a run of alike days without
// a file as one row.
struct DayListRow {
  Date from, to;                  // to after from: a run of days
  std::optional<DaySummary> day;  // the file's figures, if any
  std::string text;               // without a file: "quiet", "not recorded", ...
  DayRowCover cover;              // by the run log: which hours were recorded
  int32_t Days() const { return DayNumber(to) - DayNumber(from) + 1; }
};

struct DayList {
  std::vector<DayListRow> rows;  // in order of date
  std::string count;             // the table's count of days, by the run log where there is one
  uint64_t skipped = 0;          // bad lines left out
  bool tooLong = false;          // a span of more than kMostDaysInSpan days: nothing listed
};

// Over more days than this the list of days joins runs of alike days
// without a file into one row, as a phone cannot show hundreds.
constexpr int32_t kMostDaysOneByOne = 62;

// A span asked for is listed day by day: its length bounds the answer, so
// that no request of a few bytes makes one of megabytes.
constexpr int32_t kMostDaysInSpan = 3660;

// Every day from the first day file to today (or the last file, if later),
// at `now`, with the run log where the folder has one.
// With `span`, its days alone (an end not given: as without), one by one.
DayList ReadDayList(const std::string& folder, TrueMillis now, SummaryCache& cache, const DayRange* span = nullptr);
// One day of `folder`: its file's figures, if any, and what the run log
// says of it.
struct DayReading {
  std::optional<DaySummary> day;
  DayRowCover cover;
  bool runLog = false;  // the folder has one
};
DayReading ReadDay(const std::string& folder, const Date& date, TrueMillis now, SummaryCache& cache);

// The days of `folder` in `range`, in order of date; `skipped` counts the
// bad lines left out.
std::vector<DaySummary> ReadSummaries(const std::string& folder, const DayRange& range, uint64_t& skipped,
                                      SummaryCache& cache);
// The month roll-up of --by month, with the run log where the folder has
// one; `byRunLog` says which day counts the rows hold.
std::vector<PeriodRow> ReadMonths(const std::string& folder, bool& byRunLog);
// The storms of the days in `range` (across midnight as one), as
// --storms finds them; the days around a single day are read too, so that
// a storm that reaches into it from either side is whole.
std::vector<Storm> ReadStorms(const std::string& folder, const DayRange& range);

// What the command line's --csv gives for these days, the same bytes, a
// date at a time: never the whole span in memory.
class CsvOfDays {
 public:
  CsvOfDays(std::string folder, const DayRange& range);
  // The next piece (the header first); false once there is none.
  bool Next(std::string& piece);

 private:
  std::string folder_;
  DayRange range_;
  bool started_ = false;
  std::vector<DayFile> files_;
  size_t next_ = 0;
  std::ostringstream text_;
  std::ostringstream messages_;
  Diagnostics diagnostics_{messages_, 0};
  std::unique_ptr<CsvWriter> writer_;
};

// What the command line's --svg - gives for these days: the same bytes.
// `found` is false when there was nothing to chart.
std::string SvgOfDays(const std::string& folder, const DayRange& range, bool spanGiven, bool& found);

}  // namespace stormstat::serve
