/*
 * Lays out the text reports: the table of days, the view of one day and the list of storms. For
 * the table, RowOf cuts a day's statistics down to a row, Add stores it and sums the totals, and
 * Write walks the dates, works out how far each was recorded and prints a file row or a missing
 * row. Columns are counted by hand throughout, because the block characters take three bytes for
 * one column. Times in the repeated hour's second pass get a mark, and the dates concerned are
 * gathered for notes at the end.
 */
#include "stormstat/lib/report.h"

#include <algorithm>
#include <vector>
#include <cstdio>
#include <ostream>

namespace stormstat {
namespace {

// ▁▂▃▄▅▆▇█ and the eighths of a bar ▏▎▍▌▋▊▉.
constexpr const char* kSparks[] = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
// Indexed by the eighths left over after the full blocks; the empty entry stands for none.
constexpr const char* kEighths[] = {"", "▏", "▎", "▍", "▌", "▋", "▊", "▉"};
constexpr int kDayBarWidth = 52;
// date, events (eight digits: years of busy days), first, last, max, mean,
// busiest start and count; the sparkline follows: 79 columns in all.
constexpr const char* kRowFormat = "%-10s %8s %5s %5s %4s %5s %5s %5s ";
// The sum of kRowFormat's widths and blanks, 10+1+8+1+5+1+5+1+4+1+5+1+5+1+5+1. It has to change
// together with the format.
constexpr size_t kSparklineColumn = 55;
// What a day without a file was may take the columns up to the sparkline.
constexpr size_t kMissingTextWidth = kSparklineColumn - 12;
constexpr uint32_t kMillisPerHour = 3'600'000;
// An hour outside every run (greyed in the charts too), and what it means.
constexpr const char* kMissedMark = "░";
constexpr const char* kMissedLegend = "░ not recorded";
// Counted in columns: the mark, a blank and twelve letters and blanks. size() would give 16, as
// the mark is three bytes long.
constexpr size_t kMissedLegendColumns = 14;
// Reaches over date, events, first and last with their blanks, 31 + 1 columns, so the headings
// that follow start at the strength columns.
constexpr size_t kLegendWidth = 32;

// Text beyond 159 bytes is cut off by snprintf, so the formats used here have to stay shorter than
// that.
std::string Format(const char* format, auto... values) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

std::string MeanText(uint64_t sum, uint64_t events) {
  // Without events the mean would be 0 divided by 0, hence the dash.
  return events == 0 ? "-" : Format("%.1f", static_cast<double>(sum) / static_cast<double>(events));
}

std::string MaxText(int strength) { return strength < 0 ? "-" : std::to_string(strength); }

std::string Spark(uint64_t count, uint64_t largest) {
  if (count == 0 || largest == 0) return " ";
  // 1..8 eighths, rounded up so that a single event still shows.
  const uint64_t level = (count * 8 + largest - 1) / largest;
  // With a largest of 100, a count of 1 gives (8 + 99) / 100 = 1, the lowest block, and 50 gives
  // 499 / 100 = 4. The clamp covers a count above the scale's largest.
  return kSparks[std::clamp<uint64_t>(level, 1, 8) - 1];
}

// A day row's hours on the table's scale, the hours missed marked.
std::string HourSparkline(const std::array<uint64_t, 24>& hours, uint64_t largest, const std::array<bool, 24>& missed) {
  std::string line;
  for (size_t h = 0; h < hours.size(); ++h) line += missed[h] ? kMissedMark : Spark(hours[h], largest);
  return line;
}

// A row's fields are fixed columns: a time of the repeated hour's second
// pass takes its mark in the blank after it.
void MarkAfter(std::string& row, size_t column, bool secondPass) {
  // Writes one byte over a blank and nothing else. If a nine-digit event count pushes the fields
  // one column to the right, the position holds a digit of the time, which stays as it is.
  if (secondPass && column < row.size() && row[column] == ' ') row[column] = *kSecondPassMark;
}

// The notes of the dates whose times were marked, once each, in order.
void WriteSecondPassNotes(std::ostream& out, std::vector<Date> dates) {
  // unique drops equal neighbours only, so the sort has to come first.
  std::sort(dates.begin(), dates.end());
  dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
  for (const Date& date : dates) out << SecondPassNote(date) << '\n';
}

// Where the row's fields end: the column after first, last and the
// busiest ten minutes' start.
constexpr size_t kAfterFirst = 25, kAfterLast = 31, kAfterBusiestStart = 48;

}  // namespace

std::string Sparkline(const uint64_t* counts, size_t n) {
  // The counts set their own scale here. An empty run needs the check, as max_element would return
  // the end pointer, which must not be read.
  return Sparkline(counts, n, n == 0 ? 0 : *std::max_element(counts, counts + n));
}

std::string Sparkline(const uint64_t* counts, size_t n, uint64_t largest) {
  std::string line;
  for (size_t i = 0; i < n; ++i) line += Spark(counts[i], largest);
  return line;
}

std::string Bar(uint64_t value, uint64_t largest, int width) {
  if (value == 0 || largest == 0) return "";
  // Rounded to the nearest eighth: 1 of 3 at width 52 gives (416 + 1) / 3 = 139 eighths, 17 full
  // blocks and 3 eighths. A value no larger than largest stays within the width.
  uint64_t eighths = (value * static_cast<uint64_t>(width) * 8 + largest / 2) / largest;
  // A tiny value would round to nothing, so it gets one eighth to set it apart from zero.
  eighths = std::max<uint64_t>(eighths, 1);
  std::string bar;
  for (uint64_t i = 0; i < eighths / 8; ++i) bar += "█";
  return bar + kEighths[eighths % 8];
}

std::string ClockText(uint32_t millis) {
  // Milliseconds are dropped, not rounded: 55,927,450 becomes 55,927 seconds and reads 15:32:07.
  const uint32_t seconds = millis / 1000;
  return Format("%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// Cuts the seconds off, so 15:32:59 still reads 15:32, the minute it falls in.
std::string MinuteText(uint32_t millis) { return ClockText(millis).substr(0, 5); }

// Refines the run log's verdict on a day with what the events and the present time add. A null
// hours means that the day has no file.
DayRowCover CoverOfTableDay(const RunLog* runLog, const Date& date, const std::array<uint64_t, 24>* hours,
                            TrueMillis now) {
  const DayCover cover = CoverOfDay(runLog, date, hours != nullptr);
  DayRowCover row;
  row.record = cover.record;
  row.recorded = cover.hours;
  // These two verdicts need no look at the hours, and their rows carry no missed marks.
  if (cover.record == DayRecord::NoFile || cover.record == DayRecord::Recorded) return row;
  bool anyMissed = false, anyRecorded = false;
  // Only today (or later) has hours to come.
  const bool today = now != INT64_MAX && DayNumber(LocalOf(now).date) <= DayNumber(date);
  for (uint32_t h = 0; h < 24; ++h) {
    const bool toCome = today && TrueOfLocal(date, h * kMillisPerHour, INT64_MIN) >= now;
    // An hour with events was recorded, whatever the run log lost.
    const bool withEvents = hours != nullptr && (*hours)[h] > 0;
    // At 15:30 today, hour 16 is still to come and not missed, while hour 15 has begun and is
    // missed if no run and no event covers it.
    row.missed[h] = !row.recorded[h] && !toCome && !withEvents;
    anyMissed = anyMissed || row.missed[h];
    anyRecorded = anyRecorded || row.recorded[h] || withEvents;
  }
  // A day wholly to come (a file dated after today stretches the span) was
  // not recorded yet; it is no quiet day.
  const bool recorded = anyRecorded || hours != nullptr;
  // The verdict is made anew from the hours. A day in progress that was recorded up to now has no
  // missed hour and becomes Recorded, although the log alone called it partly covered.
  row.record = !recorded ? DayRecord::NotRecorded : anyMissed ? DayRecord::Partly : DayRecord::Recorded;
  return row;
}

// Meant for days without a file: one that was recorded all the same simply had no events, hence
// quiet.
std::string MissingDayText(const DayRowCover& cover) {
  switch (cover.record) {
    case DayRecord::Recorded:
      return "quiet";
    case DayRecord::NotRecorded:
      return "not recorded";
    case DayRecord::Partly: {
      const std::string text = "partly recorded, hours " + HoursText(cover.recorded);
      // Too many pieces to list: the sparkline's marks show them.
      return text.size() > kMissingTextWidth ? "partly recorded" : text;
    }
    case DayRecord::NoFile:
      break;
  }
  return "no file";
}

// With a run log, a day ends up either as recorded or as not recorded; partly and quiet days are
// subsets of the recorded ones. Without one, the days and the files are counted and the rest stays
// as it is.
void DayCount::Add(const DayRowCover& cover, bool hasFile, bool withEvents) {
  ++days_;
  if (hasFile) ++withFile_;
  if (cover.record == DayRecord::NotRecorded) {
    ++notRecorded_;
    return;
  }
  if (cover.record == DayRecord::NoFile) return;
  ++recorded_;
  if (cover.record == DayRecord::Partly) ++partly_;
  if (!withEvents) ++quiet_;
}

std::string DayCount::Text(bool byRunLog) const {
  const auto days = [](uint64_t n) { return std::to_string(n) + (n == 1 ? " day " : " days "); };
  const std::string notRead = notRead_ > 0 ? ", " + std::to_string(notRead_) + " not read" : "";
  if (!byRunLog) {
    // The days with no file are what remains after those with a file and those not read.
    return days(withFile_) + "with a file, " + std::to_string(days_ - withFile_ - notRead_) + " with no file" +
           notRead;
  }
  // Three recorded days, one of them partly and two quiet, and one missed day read "3 days
  // recorded (1 partly), 2 quiet, 1 not recorded".
  std::string text = days(recorded_) + "recorded";
  if (partly_ > 0) text += " (" + std::to_string(partly_) + " partly)";
  return text + ", " + std::to_string(quiet_) + " quiet, " + std::to_string(notRecorded_) + " not recorded" +
         notRead;
}

DayTable::RowCover DayTable::CoverOf(const Date& date, const FileDay* day) const {
  return CoverOfTableDay(runLog_, date, day != nullptr ? &day->hours : nullptr, now_);
}

void DayTable::Header(uint64_t largest, bool marks) {
  // Without any event there is no scale to explain, so the line is left out.
  if (largest > 0) {
    out_ << "events per hour: the day rows on one scale, █ = " << largest << "; the total on its own\n";
  }
  // The legend in the columns left free over date and times; padded by
  // hand, as the mark is one column of three bytes.
  const std::string legend = marks ? kMissedLegend + std::string(kLegendWidth - kMissedLegendColumns, ' ')
                                   : std::string(kLegendWidth, ' ');
  out_ << legend << Format("%10s %-14s %s\n", "strength", "busiest 10 min", "events per hour")
       << Format(kRowFormat, "date", "events", "first", "last", "max", "mean", "start", "count")
       << "0     6     12    18\n";
}

std::string DayTable::FileRow(const FileDay& day, const RowCover& cover, uint64_t largest) const {
  // A day without events has no times: a dash for each.
  std::string first = "-", last = "-", busiestStart = "-", busiestCount = "-";
  if (day.events > 0) {
    first = MinuteText(day.first);
    last = MinuteText(day.last);
    busiestStart = MinuteText(static_cast<uint32_t>(day.busiest.startMinute) * kMillisPerMinute);
    busiestCount = std::to_string(day.busiest.events);
  }
  std::string row = Format(kRowFormat, IsoDate(day.date).c_str(), std::to_string(day.events).c_str(), first.c_str(),
                           last.c_str(), MaxText(day.maxStrength).c_str(),
                           MeanText(day.strengthSum, day.events).c_str(), busiestStart.c_str(), busiestCount.c_str());
  // Up to here the row is plain ASCII, so a byte position is also a column. The marks go in before
  // the sparkline with its three-byte blocks is added.
  if (day.events > 0) {
    MarkAfter(row, kAfterFirst, day.firstSecondPass);
    MarkAfter(row, kAfterLast, day.lastSecondPass);
    MarkAfter(row, kAfterBusiestStart, day.busiest.secondPass);
  }
  return row + HourSparkline(day.hours, largest, cover.missed) + '\n';
}

std::string DayTable::MissingRow(const Date& date, const RowCover& cover) const {
  std::string row = IsoDate(date) + ' ' + MissingDayText(cover);
  if (std::find(cover.missed.begin(), cover.missed.end(), true) != cover.missed.end()) {
    // The text was kept to 43 bytes, which with the date and a blank makes 54 at most, so resize
    // pads and does not cut.
    row.resize(kSparklineColumn, ' ');
    // Zero counts draw blanks, so the marks of the missed hours are what shows.
    row += HourSparkline({}, 0, cover.missed);
  }
  return row + '\n';
}

// Takes the few figures the table needs, so that the counters per minute need not be kept for each
// day. Without events the times keep their defaults, and FileRow prints dashes.
DayTable::FileDay DayTable::RowOf(const Date& date, const DayStats& day) {
  FileDay row;
  row.date = date;
  row.events = day.Events();
  row.strengthSum = day.StrengthSum();
  row.maxStrength = day.MaxStrength();
  row.hours = day.HourCounts();
  if (row.events > 0) {
    const TimeOfDay first = day.First(), last = day.Last();
    row.first = first.millis;
    row.last = last.millis;
    row.firstSecondPass = first.secondPass;
    row.lastSecondPass = last.secondPass;
    row.busiest = day.BusiestTenMinutes();
  }
  return row;
}

void DayTable::Add(const FileDay& row) {
  totals_.Add(row.events, row.strengthSum, row.maxStrength, row.hours);
  days_.push_back(row);
}

// With a span, the rows added have to be in ascending order of date, one per date, and none before
// the span's first day: the walk moves past a row when its own date comes up.
void DayTable::Write(const DayRange* span) {
  if (days_.empty() && span == nullptr) return;
  // Every row's day and its file's figures, if any, in order; walked twice,
  // as the header says whether marks are to read: a span of centuries is
  // never held in memory.
  const auto eachDay = [&](auto&& visit) {
    if (span == nullptr) {
      for (const FileDay& day : days_) {
        if (!visit(day.date, &day)) return;
      }
      return;
    }
    size_t next = 0;
    for (int32_t d = DayNumber(span->from); d <= DayNumber(span->to); ++d) {
      const Date date = DateOfDayNumber(d);
      const bool hasFile = next < days_.size() && days_[next].date == date;
      if (!visit(date, hasFile ? &days_[next] : nullptr)) return;
      if (hasFile) ++next;
    }
  };
  const auto anyMissed = [](const RowCover& cover) {
    return std::find(cover.missed.begin(), cover.missed.end(), true) != cover.missed.end();
  };
  bool marks = false;
  if (runLog_ != nullptr && runLog_->Present()) {
    eachDay([&](const Date& date, const FileDay* day) {
      // One missed hour is enough for the legend, so the walk stops at the first day that has one.
      marks = anyMissed(CoverOf(date, day));
      return !marks;
    });
  }
  uint64_t largest = 0;
  // One scale for the hours of all days makes the rows comparable with each other.
  for (const FileDay& day : days_) largest = std::max(largest, *std::max_element(day.hours.begin(), day.hours.end()));
  Header(largest, marks);

  DayCount count;
  eachDay([&](const Date& date, const FileDay* day) {
    // Checked ahead of the cover, since a file that could not be read would otherwise pass for a
    // missing one. The search needs notRead_ in ascending order.
    if (day == nullptr && std::binary_search(notRead_.begin(), notRead_.end(), date)) {
      count.AddNotRead();
      out_ << IsoDate(date) << " file not read\n";
      return true;
    }
    const RowCover cover = CoverOf(date, day);
    count.Add(cover, day != nullptr, day != nullptr && day->events > 0);
    out_ << (day != nullptr ? FileRow(*day, cover, largest) : MissingRow(date, cover));
    return true;
  });
  std::vector<Date> marked;
  for (const FileDay& day : days_) {
    if (day.events > 0 && (day.firstSecondPass || day.lastSecondPass || day.busiest.secondPass)) {
      marked.push_back(day.date);
    }
  }
  // A single day is its own total, so the total row and the count of days are left out.
  if (count.Days() < 2) {
    WriteSecondPassNotes(out_, marked);
    return;
  }
  const std::string label = std::to_string(count.Days()) + " days";
  out_ << Format(kRowFormat, label.c_str(), std::to_string(totals_.events).c_str(), "", "",
                 MaxText(totals_.maxStrength).c_str(), MeanText(totals_.strengthSum, totals_.events).c_str(), "", "")
       << Sparkline(totals_.hours.data(), totals_.hours.size()) << '\n'
       << count.Text(runLog_ != nullptr && runLog_->Present()) << '\n';
  WriteSecondPassNotes(out_, marked);
}

// Prints the summary line, the bars per hour and the episodes. A day without a file still gets its
// hour rows, with zero counts.
void WriteDayView(std::ostream& out, const Date& date, const DayStats& day, bool hasFile) {
  out << IsoDate(date) << ": ";
  if (!hasFile) {
    out << "no day file\n";
  } else if (day.Events() == 0) {
    out << "no events\n";
  } else {
    out << day.Events() << (day.Events() == 1 ? " event" : " events") << ", strength max " << day.MaxStrength()
        << ", mean " << MeanText(day.StrengthSum(), day.Events()) << '\n';
  }
  // The headings end where their numbers end.
  out << "\nhour  events" << std::string(kDayBarWidth + 4, ' ') << "max\n";
  const std::vector<HourRow> hours = day.HourRows();
  // The fullest row sets the scale, with the repeated hour's two passes taken as separate rows.
  uint64_t busiest = 0;
  for (const HourRow& hour : hours) busiest = std::max(busiest, hour.events);
  for (const HourRow& hour : hours) {
    std::string row = Format("%02d%s  %7llu", hour.hour, hour.secondPass ? kSecondPassMark : " ",
                             static_cast<unsigned long long>(hour.events));
    // An hour without events ends after its count, which also keeps the -1 of its strength out of
    // sight.
    if (hour.events > 0) {
      const std::string bar = Bar(hour.events, busiest, kDayBarWidth);
      // Block characters are three bytes and one column each.
      const size_t columns = (bar.size() + 2) / 3;
      row += "  " + bar + std::string(static_cast<size_t>(kDayBarWidth) - columns, ' ') +
             Format("  %3d", hour.maxStrength);
    }
    out << row << '\n';
  }
  if (day.AnySecondPass()) out << SecondPassNote(date) << '\n';

  const std::vector<Episode> episodes = day.Episodes();
  out << "\nstorm episodes (no gap over 30 minutes):";
  if (episodes.empty()) {
    out << " none\n";
    return;
  }
  out << "\nstart     end         events  peak/min\n";
  for (const Episode& episode : episodes) {
    out << Format("%s%s %s%s %8llu  %8llu\n", ClockText(episode.start).c_str(),
                  episode.startSecondPass ? kSecondPassMark : " ", ClockText(episode.end).c_str(),
                  episode.endSecondPass ? kSecondPassMark : " ",
                  static_cast<unsigned long long>(episode.events),
                  static_cast<unsigned long long>(episode.peakPerMinute));
  }
}

namespace {

// start, end (its days after the start's as +N), duration, events, peak
// minute and its count, strongest and when: 78 columns.
constexpr const char* kStormFormat = "%-19s%s %-11s %9s %8s  %5s%s%5s  %3s %8s%s\n";

// Hours run on past 24, unlike a time of day: 93,784,500 ms reads 26:03:04.
std::string DurationText(TrueMillis span) {
  const int64_t seconds = span / 1000;
  return Format("%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
}

bool SecondPass(const Stamp& stamp) { return InSecondPass(stamp.date, stamp.millis, stamp.at); }

// A blank stands in for the mark so that the columns after it stay in line.
const char* MarkOf(const Stamp& stamp) { return SecondPass(stamp) ? kSecondPassMark : " "; }

// An end on the day after the start reads 00:20:05+1. The mark takes no blank when absent, so that
// the day count follows the time directly.
std::string EndText(const Stamp& start, const Stamp& end) {
  const int32_t later = DayNumber(end.date) - DayNumber(start.date);
  return ClockText(end.millis) + (SecondPass(end) ? kSecondPassMark : "") +
         (later > 0 ? "+" + std::to_string(later) : "");
}

}  // namespace

void WriteStormList(std::ostream& out, const std::vector<Storm>& storms, int gapMinutes) {
  out << "storms (no gap over " << gapMinutes << (gapMinutes == 1 ? " minute" : " minutes") << " between strikes)";
  if (storms.empty()) {
    out << ": none\n";
    return;
  }
  // The 53 blanks are the widths up to the peak minute's time, 19+1+1+11+1+9+1+8+2, and the next
  // 13 lead up to the strongest.
  out << "\n" << Format("%53s%-13s%s\n", "", "peak minute", "strongest");
  std::string heading =
      Format(kStormFormat, "start", " ", "end", "duration", "events", "at", " ", "count", "max", "at", "");
  out << heading;
  uint64_t events = 0;
  std::vector<Date> marked;
  for (const Storm& storm : storms) {
    events += storm.events;
    for (const Stamp* stamp : {&storm.start, &storm.end, &storm.peakMinute, &storm.strongestAt}) {
      // The stamp's own date is noted, not the storm's first, as a storm can run past midnight.
      // Repeats do no harm, since the notes are made unique when written.
      if (SecondPass(*stamp)) marked.push_back(stamp->date);
    }
    // The last field of the line, so it is empty rather than blank when there is no mark, and no
    // row ends in a space.
    const char* strongestMark = SecondPass(storm.strongestAt) ? kSecondPassMark : "";
    out << Format(kStormFormat, (IsoDate(storm.start.date) + " " + ClockText(storm.start.millis)).c_str(),
                  MarkOf(storm.start), EndText(storm.start, storm.end).c_str(),
                  DurationText(storm.Duration()).c_str(), std::to_string(storm.events).c_str(),
                  MinuteText(storm.peakMinute.millis).c_str(), MarkOf(storm.peakMinute),
                  std::to_string(storm.peakCount).c_str(), std::to_string(storm.strongest).c_str(),
                  ClockText(storm.strongestAt.millis).c_str(), strongestMark);
  }
  out << storms.size() << (storms.size() == 1 ? " storm, " : " storms, ") << events
      << (events == 1 ? " event\n" : " events\n");
  WriteSecondPassNotes(out, marked);
}

}  // namespace stormstat
