/*
 * Lays out day statistics and storms as text tables in fixed columns. DayTable works day by day:
 * Row writes the heading before the first day and adds each day to the totals, which End writes,
 * so End belongs after the last Row. WriteDayView and WriteStormList write their whole output in
 * one call. Sparklines and bars are joined on outside the printf formats, because field widths
 * there count bytes and a block character has three.
 */
#include "stormstat/report.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace stormstat {
namespace {

// ▁▂▃▄▅▆▇█ and the eighths of a bar ▏▎▍▌▋▊▉.
constexpr const char* kSparks[] = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
constexpr const char* kEighths[] = {"", "▏", "▎", "▍", "▌", "▋", "▊", "▉"};
// Heading and rows of the day view share this width: 12 columns for hour and count, 2 of space, 52
// of bar and 5 for the strength make 71.
constexpr int kDayBarWidth = 52;
// date, events (eight digits: years of busy days), first, last, max, mean,
// busiest start and count; the sparkline follows: 79 columns in all.
constexpr const char* kRowFormat = "%-10s %8s %5s %5s %4s %5s %5s %5s ";

// Text beyond 159 bytes is cut off. Strings must be passed as c_str(), since the values go through
// to snprintf; temporaries made in the call live long enough for that.
std::string Format(const char* format, auto... values) {
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

// The dash for no events also keeps the division from a zero divisor.
std::string MeanText(uint64_t sum, uint64_t events) {
  return events == 0 ? "-" : Format("%.1f", static_cast<double>(sum) / static_cast<double>(events));
}

std::string MaxText(int strength) { return strength < 0 ? "-" : std::to_string(strength); }

}  // namespace

// Each line is scaled to its own largest count, so heights compare the hours within a row, not one
// row with another. A zero is a space, which keeps every hour in its column. With a largest count
// of 100, 1 gives level 1, 50 gives 4, 51 gives 5 and 100 gives 8.
std::string Sparkline(const uint64_t* counts, size_t n) {
  const uint64_t largest = n == 0 ? 0 : *std::max_element(counts, counts + n);
  std::string line;
  for (size_t i = 0; i < n; ++i) {
    if (counts[i] == 0) {
      line += ' ';
      continue;
    }
    // 1..8 eighths, rounded up so that a single event still shows.
    const uint64_t level = (counts[i] * 8 + largest - 1) / largest;
    line += kSparks[std::clamp<uint64_t>(level, 1, 8) - 1];
  }
  return line;
}

// Works in eighths of a column, rounded to the nearest. For 300 of 1000 at width 52 that is 125
// eighths: 15 full blocks and one of five eighths. A value no greater than the largest never
// exceeds the width.
std::string Bar(uint64_t value, uint64_t largest, int width) {
  if (value == 0 || largest == 0) return "";
  uint64_t eighths = (value * static_cast<uint64_t>(width) * 8 + largest / 2) / largest;
  // 1 of 1000 would round to nothing; the thinnest bar tells it from an hour without events.
  eighths = std::max<uint64_t>(eighths, 1);
  std::string bar;
  for (uint64_t i = 0; i < eighths / 8; ++i) bar += "█";
  return bar + kEighths[eighths % 8];
}

// Cuts to whole seconds without rounding: 55927999 gives 15:32:07.
std::string ClockText(uint32_t millis) {
  const uint32_t seconds = millis / 1000;
  return Format("%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string MinuteText(uint32_t millis) { return ClockText(millis).substr(0, 5); }

void DayTable::Header() {
  out_ << Format("%-32s%10s %-14s %s\n", "", "strength", "busiest 10 min", "events per hour")
       << Format(kRowFormat, "date", "events", "first", "last", "max", "mean", "start", "count")
       << "0     6     12    18\n";
  headerShown_ = true;
}

// The heading waits for the first row, so a table without days prints nothing.
void DayTable::Row(const Date& date, const DayStats& day) {
  if (!headerShown_) Header();
  totals_.Add(day);
  const std::array<uint64_t, 24> hours = day.HourCounts();
  // A day without events has no times: a dash for each.
  std::string first = "-", last = "-", busiestStart = "-", busiestCount = "-";
  if (day.Events() > 0) {
    const Busiest busiest = day.BusiestTenMinutes();
    first = MinuteText(day.FirstMillis());
    last = MinuteText(day.LastMillis());
    busiestStart = MinuteText(static_cast<uint32_t>(busiest.startMinute) * kMillisPerMinute);
    busiestCount = std::to_string(busiest.events);
  }
  out_ << Format(kRowFormat, IsoDate(date).c_str(), std::to_string(day.Events()).c_str(), first.c_str(), last.c_str(),
                 MaxText(day.MaxStrength()).c_str(), MeanText(day.StrengthSum(), day.Events()).c_str(),
                 busiestStart.c_str(), busiestCount.c_str())
       << Sparkline(hours.data(), hours.size()) << '\n';
}

// With a single day the total would only repeat its row.
void DayTable::End() {
  if (totals_.days < 2) return;
  const std::string label = std::to_string(totals_.days) + " days";
  out_ << Format(kRowFormat, label.c_str(), std::to_string(totals_.events).c_str(), "", "",
                 MaxText(totals_.maxStrength).c_str(), MeanText(totals_.strengthSum, totals_.events).c_str(), "", "")
       << Sparkline(totals_.hours.data(), totals_.hours.size()) << '\n';
}

// Without a file or events the first line says so, and the 24 hours still follow, with zero counts
// drawn without a bar.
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
  const std::array<uint64_t, 24> hours = day.HourCounts();
  const std::array<int, 24> strengths = day.HourMaxStrengths();
  const uint64_t busiest = *std::max_element(hours.begin(), hours.end());
  for (int h = 0; h < 24; ++h) {
    std::string row = Format("%02d   %7llu", h, static_cast<unsigned long long>(hours[h]));
    if (hours[h] > 0) {
      const std::string bar = Bar(hours[h], busiest, kDayBarWidth);
      // Block characters are three bytes and one column each.
      const size_t columns = (bar.size() + 2) / 3;
      // The padding brings the strengths under each other: 16 block characters are 48 bytes and 16
      // columns, leaving 36 spaces. The subtraction is unsigned and relies on the bar being no
      // wider than kDayBarWidth, which holds as no hour exceeds the busiest.
      row += "  " + bar + std::string(static_cast<size_t>(kDayBarWidth) - columns, ' ') +
             Format("  %3d", strengths[h]);
    }
    out << row << '\n';
  }

  const std::vector<Episode> episodes = day.Episodes();
  out << "\nstorm episodes (no gap over 30 minutes):";
  if (episodes.empty()) {
    out << " none\n";
    return;
  }
  out << "\nstart     end         events  peak/min\n";
  for (const Episode& episode : episodes) {
    out << Format("%s  %s  %8llu  %8llu\n", ClockText(episode.start).c_str(), ClockText(episode.end).c_str(),
                  static_cast<unsigned long long>(episode.events),
                  static_cast<unsigned long long>(episode.peakPerMinute));
  }
}

namespace {

// start, end (its days after the start's as +N), duration, events, peak
// minute and its count, strongest and when: 78 columns.
constexpr const char* kStormFormat = "%-19s  %-11s %9s %8s  %5s %5s  %3s %8s\n";

// Hours run on past 24 instead of turning into days: 90061000 ms is 25:01:01.
std::string DurationText(TrueMillis span) {
  const int64_t seconds = span / 1000;
  return Format("%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
}

// Counts calendar dates, not spans of 24 hours: a storm from 23:50 to 00:20 the next day ends at
// 00:20:00+1.
std::string EndText(const Stamp& start, const Stamp& end) {
  const int32_t later = DayNumber(end.date) - DayNumber(start.date);
  return ClockText(end.millis) + (later > 0 ? "+" + std::to_string(later) : "");
}

}  // namespace

// Storms are listed in the order given, and the closing line adds up their events. The peak minute
// and strongest strike show a clock time alone, without a date, even when the storm crosses
// midnight.
void WriteStormList(std::ostream& out, const std::vector<Storm>& storms, int gapMinutes) {
  out << "storms (no gap over " << gapMinutes << (gapMinutes == 1 ? " minute" : " minutes") << " between strikes)";
  if (storms.empty()) {
    out << ": none\n";
    return;
  }
  out << "\n" << Format("%53s%-13s%s\n", "", "peak minute", "strongest");
  out << Format(kStormFormat, "start", "end", "duration", "events", "at", "count", "max", "at");
  uint64_t events = 0;
  for (const Storm& storm : storms) {
    events += storm.events;
    out << Format(kStormFormat, (IsoDate(storm.start.date) + " " + ClockText(storm.start.millis)).c_str(),
                  EndText(storm.start, storm.end).c_str(), DurationText(storm.Duration()).c_str(),
                  std::to_string(storm.events).c_str(), MinuteText(storm.peakMinute.millis).c_str(),
                  std::to_string(storm.peakCount).c_str(), std::to_string(storm.strongest).c_str(),
                  ClockText(storm.strongestAt.millis).c_str());
  }
  out << storms.size() << (storms.size() == 1 ? " storm, " : " storms, ") << events
      << (events == 1 ? " event\n" : " events\n");
}

}  // namespace stormstat
