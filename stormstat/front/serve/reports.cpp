#include "stormstat/front/serve/reports.h"

#include <algorithm>
#include <memory>
#include <sstream>

#include "stormstat/front/options.h"
#include "stormstat/lib/report.h"
#include "stormstat/front/run.h"

namespace stormstat::serve {
namespace {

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
    if (summary.events > 0) {
      summary.first = day_->FirstMillis();
      summary.last = day_->LastMillis();
      summary.busiest = day_->BusiestTenMinutes();
    }
    days.push_back(std::move(summary));
  }

  std::vector<DaySummary> days;

 private:
  Date date_;
  std::unique_ptr<DayStats> day_;
};

// The command line's own run for --csv or --svg -, its diagnostics dropped.
std::string RunLikeCommandLine(const std::string& folder, const DayRange& range, bool rangeGiven, Output output) {
  Options options;
  options.output = output;
  options.paths = {folder};
  options.range = range;
  options.rangeGiven = rangeGiven;
  options.svgFile = "-";
  std::ostringstream out, err;
  RunReport(options, out, err);
  return out.str();
}

}  // namespace

std::vector<DaySummary> ReadSummaries(const std::string& folder, const DayRange& range, uint64_t& skipped) {
  std::ostringstream messages;
  Diagnostics diagnostics(messages, 0);
  const std::vector<DayFile> files = FindDayFiles({folder}, range, diagnostics);
  SummarySink sink;
  ReadDays(files, diagnostics, sink);
  skipped = diagnostics.SkippedLines();
  return std::move(sink.days);
}

DayList ReadDayList(const std::string& folder, TrueMillis now) {
  std::ostringstream messages;
  Diagnostics diagnostics(messages, 0);
  const std::vector<DayFile> files = FindDayFiles({folder}, {}, diagnostics);
  const RunLog runLog = ReadRunLogs({folder}, diagnostics, now);
  SummarySink sink;
  ReadDays(files, diagnostics, sink);
  DayList list;
  list.skipped = diagnostics.SkippedLines();
  if (files.empty()) return list;
  const int32_t first = DayNumber(files.front().date);
  const int32_t last = std::max(DayNumber(files.back().date), DayNumber(LocalOf(now).date));
  const bool joined = last - first + 1 > kMostDaysOneByOne;
  std::vector<Date> fileDates;
  for (const DayFile& file : files) fileDates.push_back(file.date);
  DayCount count;
  size_t next = 0;
  for (int32_t d = first; d <= last; ++d) {
    DayListRow row;
    row.from = row.to = DateOfDayNumber(d);
    if (next < sink.days.size() && sink.days[next].date == row.from) {
      row.day = std::move(sink.days[next++]);
      count.Add(CoverOfTableDay(&runLog, row.from, &row.day->hours, now), true, row.day->events > 0);
    } else if (std::binary_search(fileDates.begin(), fileDates.end(), row.from)) {
      // Said by the table too: its file is there but could not be read.
      row.text = "file not read";
      count.AddNotRead();
    } else {
      const DayRowCover cover = CoverOfTableDay(&runLog, row.from, nullptr, now);
      row.text = MissingDayText(cover);
      count.Add(cover, false, false);
    }
    DayListRow* previous = list.rows.empty() ? nullptr : &list.rows.back();
    if (joined && !row.day && previous != nullptr && !previous->day && previous->text == row.text) {
      previous->to = row.to;
    } else {
      list.rows.push_back(std::move(row));
    }
  }
  list.count = count.Text(runLog.Present());
  return list;
}

std::vector<PeriodRow> ReadMonths(const std::string& folder, bool& byRunLog) {
  std::ostringstream messages;
  Diagnostics diagnostics(messages, 0);
  const std::vector<DayFile> files = FindDayFiles({folder}, {}, diagnostics);
  const RunLog runLog = ReadRunLogs({folder}, diagnostics, TrueNow());
  PeriodTable table(Period::Month);
  table.SetRunLog(&runLog);
  ReadDays(files, diagnostics, table);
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
  if (range.from.year > 1) wider.from = DateOfDayNumber(DayNumber(range.from) - 1);
  if (range.to.year < 9999) wider.to = DateOfDayNumber(DayNumber(range.to) + 1);
  StormFinder finder;
  ReadDays(FindDayFiles({folder}, wider, diagnostics), diagnostics, finder);
  std::vector<Storm> storms;
  for (const Storm& storm : finder.Storms()) {
    if (range.Holds(storm.start.date) || range.Holds(storm.end.date) ||
        (storm.start.date < range.from && range.to < storm.end.date)) {
      storms.push_back(storm);
    }
  }
  return storms;
}

std::string CsvOfDays(const std::string& folder, const DayRange& range) {
  return RunLikeCommandLine(folder, range, true, Output::Csv);
}

std::string SvgOfDays(const std::string& folder, const DayRange& range, bool spanGiven, bool& found) {
  const std::string svg = RunLikeCommandLine(folder, range, spanGiven, Output::Svg);
  found = !svg.empty();
  return svg;
}

}  // namespace stormstat::serve
