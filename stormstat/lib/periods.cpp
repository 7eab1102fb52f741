/*
 * Collects figures per day and turns them into rows per month or per year. BeginDay opens a day,
 * Strike and StrikeAll add to the day last opened and pass the events on to the storm finder, and
 * EndDay tells the finder that the day is over. Rows then goes through the periods in order with
 * one cursor over the days and one over the storms, so both lists have to be in order of date.
 * Write prints what Rows returns.
 */
#include "stormstat/lib/periods.h"

#include "stormstat/lib/coverage.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>
#include <utility>

namespace stormstat {
namespace {

// period, events, storm days, storms, strongest and its date, busiest day
// and its events, days with a file and without: 79 columns.
constexpr const char* kPeriodFormat = "%-8s %9s %6s %6s  %3s %-10s  %-10s %7s  %4s %4s\n";
// The headings over those columns.
constexpr std::pair<size_t, const char*> kPeriodHeadings[] = {
    {20, "storm"}, {34, "strongest"}, {50, "busiest day"}, {71, "days"}, {76, "days"}};

std::string Label(Period period, const Date& date) {
  char text[16];
  if (period == Period::Year) {
    std::snprintf(text, sizeof text, "%04d", date.year);
  } else {
    std::snprintf(text, sizeof text, "%04d-%02d", date.year, date.month);
  }
  return text;
}

Date PeriodStart(Period period, const Date& date) { return {date.year, period == Period::Year ? 1 : date.month, 1}; }

// Expects the first day of a period. The result is the exclusive end of that period as well as the
// start of the next.
Date NextPeriod(Period period, const Date& start) {
  if (period == Period::Year) return {start.year + 1, 1, 1};
  return start.month == 12 ? Date{start.year + 1, 1, 1} : Date{start.year, start.month + 1, 1};
}

using Sums = PeriodSums;

// The temporary strings behind the c_str() pointers live until snprintf has returned, so they can
// be passed straight in.
std::string Row(const std::string& label, const Sums& sums) {
  char text[160];
  std::snprintf(text, sizeof text, kPeriodFormat, label.c_str(), std::to_string(sums.events).c_str(),
                std::to_string(sums.stormDays).c_str(), std::to_string(sums.storms).c_str(),
                sums.strongest < 0 ? "-" : std::to_string(sums.strongest).c_str(),
                sums.strongest < 0 ? "" : IsoDate(sums.strongestDate).c_str(),
                sums.busiestKnown ? IsoDate(sums.busiestDate).c_str() : "-",
                sums.busiestKnown ? std::to_string(sums.busiest).c_str() : "",
                std::to_string(sums.withFile).c_str(), std::to_string(sums.withoutFile).c_str());
  return text;
}

// Strict comparisons let the earlier day keep the title among equals, given days in order. A day
// without events has a strongest of -1 and changes nothing here.
void AddDay(Sums& sums, const Date& date, uint64_t events, int strongest) {
  sums.events += events;
  if (events > 0) ++sums.stormDays;
  if (strongest > sums.strongest) {
    sums.strongest = strongest;
    sums.strongestDate = date;
  }
  if (events > 0 && (!sums.busiestKnown || events > sums.busiest)) {
    sums.busiest = events;
    sums.busiestDate = date;
    sums.busiestKnown = true;
  }
}

}  // namespace

void PeriodTable::BeginDay(const Date& date) {
  storms_.BeginDay(date);
  // The entry is made before any event arrives, so a file without events still counts as a day
  // with a file.
  days_.push_back({date, 0, -1, 0});
}

void PeriodTable::Strike(const EventLine& event, TrueMillis at) {
  storms_.Add(event, at);
  // Relies on BeginDay having been called, as back() of an empty vector is undefined.
  Day& day = days_.back();
  ++day.events;
  if (event.strength > day.strongest) {
    day.strongest = event.strength;
    day.strongestMillis = event.millis;
  }
}

void PeriodTable::StrikeAll(const EventLine* events, const TrueMillis* at, size_t count) {
  storms_.Add(events, at, count);
  Day& day = days_.back();
  day.events += count;
  for (size_t i = 0; i < count; ++i) {
    if (events[i].strength > day.strongest) {
      day.strongest = events[i].strength;
      day.strongestMillis = events[i].millis;
    }
  }
}

void PeriodTable::EndDay() { storms_.EndDay(); }

std::vector<PeriodRow> PeriodTable::Rows(const DayRange* span, PeriodSums* totalOut) const {
  std::vector<PeriodRow> rows;
  // With neither days nor a span there is no first or last date to walk between; totalOut is then
  // left untouched.
  if (days_.empty() && span == nullptr) return rows;
  const Date first = span != nullptr ? span->from : days_.front().date;
  const Date last = span != nullptr ? span->to : days_.back().date;
  const std::vector<Storm>& storms = storms_.Storms();
  size_t day = 0, storm = 0;
  Sums total;
  for (Date start = PeriodStart(period_, first); start <= last; start = NextPeriod(period_, start)) {
    const Date next = NextPeriod(period_, start);
    Sums sums;
    std::vector<Date> withFile;
    for (; day < days_.size() && days_[day].date < next; ++day) {
      // Days outside the span are passed over, but the cursor still moves on, so they cannot hold
      // up later periods.
      if (days_[day].date < first || last < days_[day].date) continue;
      AddDay(sums, days_[day].date, days_[day].events, days_[day].strongest);
      AddDay(total, days_[day].date, days_[day].events, days_[day].strongest);
      withFile.push_back(days_[day].date);
    }
    for (; storm < storms.size() && storms[storm].start.date < next; ++storm) {
      // A storm belongs to the period it starts in: one from 31 July into 1 August counts for July
      // alone. One that began before the first day is left out.
      if (storms[storm].start.date < first) continue;
      ++sums.storms;
      ++total.storms;
    }
    // The days of the period inside the span that have no file.
    const Date from = std::max(start, first);
    // The day before the next period is this one's last. For a span from 10 July to 5 August, July
    // has 31 - 10 + 1 = 22 days and August 5.
    const Date to = std::min(DateOfDayNumber(DayNumber(next) - 1), last);
    const uint64_t inSpan = static_cast<uint64_t>(DayNumber(to) - DayNumber(from) + 1);
    sums.withFile = withFile.size();
    if (runLog_ != nullptr) {
      // A day with a file was recorded whatever the log says (a logger
      // without a run log wrote it).
      for (int32_t d = DayNumber(from); d <= DayNumber(to); ++d) {
        const Date date = DateOfDayNumber(d);
        // The binary search needs withFile in ascending order, which it takes from days_.
        if (!std::binary_search(withFile.begin(), withFile.end(), date) &&
            CoverOfDay(runLog_, date, false).record != DayRecord::NotRecorded) {
          ++sums.withFile;
        }
      }
    }
    // Taken as the remainder, so the two counts add up to the period's days within the span.
    sums.withoutFile = inSpan - sums.withFile;
    total.withFile += sums.withFile;
    total.withoutFile += sums.withoutFile;
    rows.push_back({start, sums});
  }
  if (totalOut != nullptr) *totalOut = total;
  return rows;
}

void PeriodTable::Write(std::ostream& out, const DayRange* span) const {
  if (days_.empty() && span == nullptr) return;
  std::string headings(80, ' ');
  // Overwrites blanks with as many characters, which leaves the columns of the later headings
  // where they are.
  for (const auto& [column, text] : kPeriodHeadings) headings.replace(column, std::string(text).size(), text);
  while (headings.back() == ' ') headings.pop_back();
  out << headings << '\n';
  char header[160];
  std::snprintf(header, sizeof header, kPeriodFormat, period_ == Period::Year ? "year" : "month", "events", "days",
                "storms", "max", "on", "on", "events", runLog_ != nullptr ? "rec." : "file",
                runLog_ != nullptr ? "not" : "none");
  out << header;
  Sums total;
  const std::vector<PeriodRow> rows = Rows(span, &total);
  for (const PeriodRow& row : rows) out << Row(Label(period_, row.start), row.sums);
  // Under a single row the total would repeat the same figures.
  if (rows.size() > 1) out << Row("total", total);
}

}  // namespace stormstat
