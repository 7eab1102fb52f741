/*
 * Reads a folder's day files and run log and shapes them into the lists, storms, months, CSV and
 * SVG that are served. Summaries per day go through a cache shared by the workers, which rereads a
 * date only when its files' identities differ; the storms, months, CSV and chart read the files
 * anew. Each reader finds the files first, then passes them to a sink that gathers the result.
 * Diagnostics go to a local stream that nobody prints, so failures show only in the results.
 */
#include "stormstat/front/serve/reports.h"

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "stormstat/lib/report.h"
#include "stormstat/lib/runlog.h"
#include "stormstat/lib/svg.h"
#include "stormstat/lib/truetime.h"

namespace stormstat::serve {
namespace {

// Gathers one DaySummary per day read. BeginDay must come before any Strike or EndDay, as it makes
// the DayStats they use, fresh for each day.
class SummarySink : public DaySink {
 public:
  void BeginDay(const Date& date) override {
    date_ = date;
    day_ = std::make_unique<DayStats>();
  }
  void Strike(const EventLine& event, TrueMillis at) override { day_->Add(event, at); }
  void EndDay() override {
    DaySummary summary;
    summary.date = date_;
    summary.events = day_->Events();
    summary.maxStrength = day_->MaxStrength();
    summary.strengthSum = day_->StrengthSum();
    summary.hours = day_->HourCounts();
    summary.hourMaxStrengths = day_->HourMaxStrengths();
    if (day_->AnySecondPass()) {
      const std::vector<HourRow> rows = day_->HourRows();
      // The second pass sits right after the first in the rows, so the row before it is its
      // partner; starting at 1 keeps r - 1 valid.
      for (size_t r = 1; r < rows.size(); ++r) {
        if (rows[r].secondPass) summary.repeatedHour = std::pair{rows[r - 1], rows[r]};
      }
    }
    // A day without events keeps the defaults, so a `first` of 0 means midnight only when `events`
    // is above 0.
    if (summary.events > 0) {
      const TimeOfDay first = day_->First(), last = day_->Last();
      summary.first = first.millis;
      summary.last = last.millis;
      summary.firstSecondPass = first.secondPass;
      summary.lastSecondPass = last.secondPass;
      summary.busiest = day_->BusiestTenMinutes();
    }
    days.push_back(std::move(summary));
  }

  std::vector<DaySummary> days;

 private:
  Date date_;
  std::unique_ptr<DayStats> day_;
};

}  // namespace

// Takes the files a date at a time, as a date may have several. Files of one date must stand
// together, or the date would be read and returned twice.
std::vector<DaySummary> SummaryCache::Summaries(const std::vector<DayFile>& files, uint64_t& skipped) {
  std::vector<DaySummary> days;
  skipped = 0;
  for (size_t first = 0; first < files.size();) {
    size_t end = first;
    std::vector<Identity> identities;
    for (; end < files.size() && files[end].date == files[first].date; ++end) {
      struct stat info {};
      Identity identity;
      // The identity is taken before the file is read. If the file grows in between, the next call
      // sees another size or time and reads again; taken afterwards, it could vouch for old
      // figures.
      if (stat(files[end].path.c_str(), &info) == 0) {
        identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
                    static_cast<uint64_t>(info.st_size),
                    int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec};
      }
      identities.push_back(identity);
    }
    const int32_t number = DayNumber(files[first].date);
    std::optional<DaySummary> day;
    {
      // The summary is copied out under the lock, as another worker may replace the entry at any
      // moment.
      std::lock_guard lock(mutex_);
      const auto kept = days_.find(number);
      if (kept != days_.end() && kept->second.files == identities) day = kept->second.day;
    }
    if (!day) {
      // Read without the lock, so a slow file holds up nobody else. Two workers may then read the
      // same date at once; the later one's entry stays.
      std::ostringstream messages;
      Diagnostics diagnostics(messages, 0);
      SummarySink sink;
      ReadDays(std::vector<DayFile>(files.begin() + static_cast<ptrdiff_t>(first),
                                    files.begin() + static_cast<ptrdiff_t>(end)),
               diagnostics, sink);
      std::lock_guard lock(mutex_);
      ++reads_;
      if (!sink.days.empty()) {
        day = std::move(sink.days.front());
        // Set before the copy goes into the cache, so that a later hit adds the same bad lines to
        // `skipped`.
        day->badLines = diagnostics.SkippedLines();
        // A file that could not be read is tried again next time.
        days_[number] = {std::move(identities), *day};
      }
    }
    if (day) {
      skipped += day->badLines;
      days.push_back(std::move(*day));
    }
    first = end;
  }
  return days;
}

uint64_t SummaryCache::Reads() const {
  std::lock_guard lock(mutex_);
  return reads_;
}

std::vector<DaySummary> ReadSummaries(const std::string& folder, const DayRange& range, uint64_t& skipped,
                                      SummaryCache& cache) {
  std::ostringstream messages;
  Diagnostics diagnostics(messages, 0);
  return cache.Summaries(FindDayFiles({folder}, range, diagnostics), skipped);
}

// Walks the calendar from the first day to the last and gives each day its summary, a note that
// its file was not read, or what the run log says.
DayList ReadDayList(const std::string& folder, TrueMillis now, SummaryCache& cache, const DayRange* span) {
  std::ostringstream messages;
  Diagnostics diagnostics(messages, 0);
  const std::vector<DayFile> files = FindDayFiles({folder}, span ? *span : DayRange{}, diagnostics);
  const RunLog runLog = ReadRunLogs({folder}, diagnostics, now);
  SummarySink sink;
  DayList list;
  sink.days = cache.Summaries(files, list.skipped);
  const int32_t today = DayNumber(LocalOf(now).date);
  // Year 1 and year 9999 stand for an end left open.
  const bool fromGiven = span && span->from.year > 1, toGiven = span && span->to.year < 9999;
  // With no file and an open end there is nothing to start or stop at, so the list stays empty.
  if (files.empty() && !(fromGiven && toGiven)) return list;
  const int32_t first = fromGiven ? DayNumber(span->from) : files.empty() ? today : DayNumber(files.front().date);
  // Without a given end the later of the last file and today: files of 3 to 5 May, read on 8 May,
  // list six days.
  const int32_t last = toGiven ? DayNumber(span->to) : std::max(files.empty() ? first : DayNumber(files.back().date), today);
  // Both ends count, so 3660 days pass and 3661 do not. Tested before any row is made.
  if (span != nullptr && last - first + 1 > kMostDaysInSpan) {
    list.tooLong = true;
    return list;
  }
  // A span asked for by its ends is listed day by day.
  const bool joined = span == nullptr && last - first + 1 > kMostDaysOneByOne;
  // In order of date like `files`, which the binary search below relies on.
  std::vector<Date> fileDates;
  for (const DayFile& file : files) fileDates.push_back(file.date);
  DayCount count;
  size_t next = 0;
  for (int32_t d = first; d <= last; ++d) {
    DayListRow row;
    row.from = row.to = DateOfDayNumber(d);
    // Summaries and calendar both run forward, so one index is enough; it moves on only when its
    // day is reached.
    if (next < sink.days.size() && sink.days[next].date == row.from) {
      row.day = std::move(sink.days[next++]);
      row.cover = CoverOfTableDay(&runLog, row.from, &row.day->hours, now);
      count.Add(row.cover, true, row.day->events > 0);
    } else if (std::binary_search(fileDates.begin(), fileDates.end(), row.from)) {
      // Said by the table too: its file is there but could not be read.
      row.text = "file not read";
      count.AddNotRead();
    } else {
      row.cover = CoverOfTableDay(&runLog, row.from, nullptr, now);
      row.text = MissingDayText(row.cover);
      count.Add(row.cover, false, false);
    }
    DayListRow* previous = list.rows.empty() ? nullptr : &list.rows.back();
    // Only neighbours with the same text join, by moving the earlier row's end. Each day was
    // already added to `count`, so the total is of days, not rows.
    if (joined && !row.day && previous != nullptr && !previous->day && previous->text == row.text) {
      previous->to = row.to;
    } else {
      list.rows.push_back(std::move(row));
    }
  }
  list.count = count.Text(runLog.Present());
  return list;
}

DayReading ReadDay(const std::string& folder, const Date& date, TrueMillis now, SummaryCache& cache) {
  std::ostringstream messages;
  Diagnostics diagnostics(messages, 0);
  DayReading reading;
  uint64_t skipped = 0;
  // A range of one date, so there is at most one summary.
  std::vector<DaySummary> days = cache.Summaries(FindDayFiles({folder}, {date, date}, diagnostics), skipped);
  if (!days.empty()) reading.day = std::move(days.front());
  const RunLog runLog = ReadRunLogs({folder}, diagnostics, now);
  reading.runLog = runLog.Present();
  reading.cover = CoverOfTableDay(&runLog, date, reading.day ? &reading.day->hours : nullptr, now);
  return reading;
}

std::vector<PeriodRow> ReadMonths(const std::string& folder, bool& byRunLog) {
  std::ostringstream messages;
  Diagnostics diagnostics(messages, 0);
  const std::vector<DayFile> files = FindDayFiles({folder}, {}, diagnostics);
  const RunLog runLog = ReadRunLogs({folder}, diagnostics, TrueNow());
  PeriodTable table(Period::Month);
  table.SetRunLog(&runLog);
  ReadDays(files, diagnostics, table);
  // Set before the return for an empty folder, so the caller gets it either way.
  byRunLog = table.ByRunLog();
  if (files.empty()) return {};
  return table.Rows(nullptr);
}

std::vector<Storm> ReadStorms(const std::string& folder, const DayRange& range) {
  std::ostringstream messages;
  Diagnostics diagnostics(messages, 0);
  // A storm can reach a day or so past the range's ends only through the
  // days next to them.
  DayRange wider = range;
  // An open end is left alone, as there is no day beyond it to read. A range of 5 May alone reads
  // 4 to 6 May.
  if (range.from.year > 1) wider.from = DateOfDayNumber(DayNumber(range.from) - 1);
  if (range.to.year < 9999) wider.to = DateOfDayNumber(DayNumber(range.to) + 1);
  StormFinder finder;
  ReadDays(FindDayFiles({folder}, wider, diagnostics), diagnostics, finder);
  std::vector<Storm> storms;
  for (const Storm& storm : finder.Storms()) {
    // Drops storms that lie wholly in the added days. The last case keeps one that covers the
    // whole range, such as 4 to 6 May for 5 May, with neither end inside.
    if (range.Holds(storm.start.date) || range.Holds(storm.end.date) ||
        (storm.start.date < range.from && range.to < storm.end.date)) {
      storms.push_back(storm);
    }
  }
  return storms;
}

CsvOfDays::CsvOfDays(std::string folder, const DayRange& range) : folder_(std::move(folder)), range_(range) {}

// The first call finds the files and makes the writer; each later one adds one date. Text is
// appended to `piece`, so emptying it between calls is up to the caller.
bool CsvOfDays::Next(std::string& piece) {
  if (!started_) {
    started_ = true;
    files_ = FindDayFiles({folder_}, range_, diagnostics_);
    writer_ = std::make_unique<CsvWriter>(text_);
  } else {
    // All files of the date go to the writer in one read, so a date is never split between pieces.
    size_t end = next_;
    while (end < files_.size() && files_[end].date == files_[next_].date) ++end;
    ReadDays(std::vector<DayFile>(files_.begin() + static_cast<ptrdiff_t>(next_),
                                  files_.begin() + static_cast<ptrdiff_t>(end)),
             diagnostics_, *writer_);
    next_ = end;
    // What is not shown is not kept either.
    messages_.str({});
  }
  piece += text_.str();
  text_.str({});
  // False arrives together with the last date's text, so the caller must send `piece` before it
  // stops. With no files the first call already returns false.
  return next_ < files_.size();
}

std::string SvgOfDays(const std::string& folder, const DayRange& range, bool spanGiven, bool& found) {
  std::ostringstream messages;
  Diagnostics diagnostics(messages, 0);
  const std::vector<DayFile> files = FindDayFiles({folder}, range, diagnostics);
  // As the command line: a span is given only with both ends.
  const bool span = spanGiven && range.from.year > 1 && range.to.year < 9999;
  // A full span is charted even without files; otherwise no files means no chart and an empty
  // string.
  found = !files.empty() || span;
  if (!found) return {};
  SvgChart chart(span ? std::optional<DayRange>(range) : std::nullopt);
  const RunLog runLog = ReadRunLogs({folder}, diagnostics, TrueNow());
  chart.SetRunLog(&runLog);
  ReadDays(files, diagnostics, chart);
  std::ostringstream svg;
  chart.Write(svg);
  return svg.str();
}

}  // namespace stormstat::serve
