#include "stormstat/lib/svg.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "stormstat/lib/coverage.h"
#include "stormstat/lib/daystats.h"
#include "stormstat/lib/svgaxis.h"

namespace stormstat {
namespace {

constexpr double kWidth = 960, kHeight = 480;
constexpr double kLeft = 70, kRight = 70, kTop = 56, kBottom = 72;
constexpr double kPlotWidth = kWidth - kLeft - kRight;
constexpr double kPlotHeight = kHeight - kTop - kBottom;
constexpr int kColumns = static_cast<int>(kPlotWidth);
// Above this many distinct points a column shows its strengths as one
// line from the weakest to the strongest: the picture is the same, the file
// stays small.
constexpr size_t kMostPoints = 8000;
constexpr const char* kBarColour = "#3b6fb6";
constexpr const char* kPointColour = "#e07b00";
// What was not recorded: grey over the plot, the grid showing through.
constexpr const char* kNotRecordedFill = "fill=\"#808080\" fill-opacity=\"0.3\"";
// Bars at least this wide stand apart from each other.
constexpr double kLeastWidthForGaps = 4;
constexpr uint32_t kMillisPerHour = 60 * kMillisPerMinute;
// The strength axis's top over long spans: the days' strongest strikes are
// often 127, and a line along the frame would vanish in it.
constexpr double kLongSpanStrengthTop = 140;

std::string Num(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  std::string text = buffer;
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  return text;
}

// The smallest of 1, 2, 5 x 10^k at or above value / 5: about five ticks.
uint64_t TickStep(uint64_t largest) {
  uint64_t step = 1;
  for (;;) {
    for (uint64_t factor : {1, 2, 5}) {
      if (step * factor * 5 >= largest) return step * factor;
    }
    step *= 10;
  }
}

void Text(std::ostream& out, double x, double y, const std::string& text, const char* anchor,
          const char* extra = "") {
  out << "<text x=\"" << Num(x) << "\" y=\"" << Num(y) << "\" text-anchor=\"" << anchor << "\"" << extra << ">"
      << text << "</text>\n";
}

void Line(std::ostream& out, double x1, double y1, double x2, double y2, const char* style) {
  out << "<line x1=\"" << Num(x1) << "\" y1=\"" << Num(y1) << "\" x2=\"" << Num(x2) << "\" y2=\"" << Num(y2)
      << "\" " << style << "/>\n";
}

// The time axis in minutes from the span's first midnight. A short span
// runs on true time: a day the autumn change lengthens is 25 hours wide,
// one the spring change shortens 23. A long one gives every day its width.
struct TimeAxis {
  int32_t firstDay = 0;
  int32_t dayCount = 1;
  // Where each day starts, and the end, in minutes from the span's start.
  std::vector<int64_t> dayStarts;
  bool trueTime = false;
  TrueMillis spanStart = 0;

  void Lay(bool onTrueTime) {
    trueTime = onTrueTime;
    dayStarts.clear();
    spanStart = trueTime ? TrueOfLocal(DateOfDayNumber(firstDay), 0, INT64_MIN) : 0;
    for (int32_t d = 0; d <= dayCount; ++d) {
      dayStarts.push_back(trueTime ? (TrueOfLocal(DateOfDayNumber(firstDay + d), 0, INT64_MIN) - spanStart) / 60'000
                                   : int64_t{d} * kMinutesPerDay);
    }
  }
  int64_t Minutes() const { return dayStarts.back(); }
  int64_t DayLength(int32_t d) const { return dayStarts[static_cast<size_t>(d) + 1] - dayStarts[static_cast<size_t>(d)]; }
  // The start of local hour `h` (0..24) of day `d`; a skipped hour starts
  // where the next does.
  int64_t HourStart(int32_t d, int h) const {
    if (h >= 24) return dayStarts[static_cast<size_t>(d) + 1];
    if (!trueTime) return dayStarts[static_cast<size_t>(d)] + h * 60;
    const TrueMillis at = TrueOfLocal(DateOfDayNumber(firstDay + d), static_cast<uint32_t>(h) * 3'600'000u, INT64_MIN);
    return (at - spanStart) / 60'000;
  }
  bool HourExists(int32_t d, int h) const {
    return !trueTime || ReadingsOf(DateOfDayNumber(firstDay + d), static_cast<uint32_t>(h) * 3'600'000u).count > 0;
  }
  // Where local hour `h` of day `d` starts the second time, after the
  // autumn change; -1 where it comes once.
  int64_t RepeatedHourStart(int32_t d, int h) const {
    if (!trueTime) return -1;
    const Readings readings = ReadingsOf(DateOfDayNumber(firstDay + d), static_cast<uint32_t>(h) * 3'600'000u);
    return readings.count == 2 ? (readings.at[1] - spanStart) / 60'000 : -1;
  }
  double X(double minuteOfSpan) const {
    return kLeft + minuteOfSpan / static_cast<double>(Minutes()) * kPlotWidth;
  }
};

void WriteTimeAxis(std::ostream& out, const TimeAxis& axis) {
  const double bottom = kTop + kPlotHeight;
  const int days = axis.dayCount;
  // Hours on the axis while a day is wide enough to read them.
  const int hourStep = days == 1 ? 2 : days <= 3 ? 6 : 0;
  std::string repeatedNote;
  if (hourStep > 0) {
    for (int d = 0; d < days; ++d) {
      for (int h = 0; h < 24; ++h) {
        if (!axis.HourExists(d, h)) continue;
        const std::string label = (h < 10 ? "0" : "") + std::to_string(h) + ":00";
        if (h % hourStep == 0) {
          const double x = axis.X(static_cast<double>(axis.HourStart(d, h)));
          Line(out, x, bottom, x, bottom + 5, "stroke=\"#333\"");
          Text(out, x, bottom + 18, label, "middle");
        }
        // The hour the autumn change repeats, whichever it is, where the
        // hours are read one by one: marked as the reports mark its second
        // pass, a row lower, since an hour is narrower than two labels.
        const int64_t again = days == 1 ? axis.RepeatedHourStart(d, h) : -1;
        if (again < 0) continue;
        const double second = axis.X(static_cast<double>(again));
        Line(out, second, bottom, second, bottom + 23, "stroke=\"#333\"");
        Text(out, second, bottom + 36, label + kSecondPassMark, "middle");
        repeatedNote = SecondPassNote(DateOfDayNumber(axis.firstDay + d));
      }
    }
    const double end = axis.X(static_cast<double>(axis.Minutes()));
    Line(out, end, bottom, end, bottom + 5, "stroke=\"#333\"");
    Text(out, end, bottom + 18, "24:00", "middle");
  }
  // In doubles: a span of thousands of years has more minutes than an int.
  const auto tick = [&](int32_t day, const std::string& label, bool grid) {
    const double x = axis.X(static_cast<double>(axis.dayStarts[static_cast<size_t>(day)]));
    Line(out, x, bottom, x, bottom + 5, "stroke=\"#333\"");
    if (!label.empty()) Text(out, x, bottom + 18, label, "middle");
    if (grid && day > 0) Line(out, x, kTop, x, bottom, "stroke=\"#999\" stroke-dasharray=\"3,3\"");
  };
  if (days <= kMostDaysInDetail) {
    // Each day's name under its middle, midnights as grid lines.
    for (int d = 0; d < days; ++d) {
      const std::string date = IsoDate(DateOfDayNumber(axis.firstDay + d));
      Text(out, axis.X(static_cast<double>(axis.dayStarts[static_cast<size_t>(d)]) + 0.5 * static_cast<double>(axis.DayLength(d))),
           bottom + (hourStep > 0 ? 36 : 18),
           days <= 7 ? date : date.substr(5), "middle");
      if (d > 0) tick(d, "", true);
    }
  } else {
    for (const DateTick& mark : DateTicks(axis.firstDay, days, kPlotWidth)) {
      if (mark.minor) {
        const double x = axis.X(static_cast<double>(axis.dayStarts[static_cast<size_t>(mark.day)]));
        Line(out, x, bottom, x, bottom + 3, "stroke=\"#333\"");
      } else {
        tick(mark.day, mark.label, mark.grid);
      }
    }
  }
  Text(out, kLeft + kPlotWidth / 2, kHeight - 12,
       std::string(hourStep > 0 ? "local time (hours), date" : "date") +
           (repeatedNote.empty() ? "" : "; " + repeatedNote),
       "middle");
}

void WriteBars(std::ostream& out, const std::vector<uint64_t>& bars, uint64_t top, double barWidth, bool gaps) {
  const double bottom = kTop + kPlotHeight;
  out << "<g fill=\"" << kBarColour << "\" fill-opacity=\"0.8\">\n";
  for (size_t i = 0; i < bars.size(); ++i) {
    if (bars[i] == 0) continue;
    const double height = static_cast<double>(bars[i]) / static_cast<double>(top) * kPlotHeight;
    const double x = kLeft + static_cast<double>(i) * barWidth;
    out << "<rect x=\"" << Num(x + (gaps ? barWidth * 0.1 : 0)) << "\" y=\"" << Num(bottom - height)
        << "\" width=\"" << Num(gaps ? barWidth * 0.8 : std::max(barWidth, 1.0)) << "\" height=\"" << Num(height)
        << "\"/>\n";
  }
  out << "</g>\n";
}

// A point per pixel column and strength; where there are too many for a
// small file, one line per column from the weakest to the strongest.
void WritePoints(std::ostream& out, const std::vector<std::array<uint64_t, 2>>& points, double opacity) {
  const double bottom = kTop + kPlotHeight;
  size_t pointCount = 0;
  for (const auto& column : points) pointCount += std::popcount(column[0]) + std::popcount(column[1]);
  const bool asLines = pointCount > kMostPoints;
  const auto strengthY = [bottom](int strength) { return bottom - strength / 127.0 * kPlotHeight; };
  out << "<g fill=\"" << kPointColour << "\" stroke=\"" << kPointColour << "\" fill-opacity=\"" << Num(opacity)
      << "\" stroke-opacity=\"" << Num(opacity) << "\">\n";
  for (size_t c = 0; c < points.size(); ++c) {
    const double x = kLeft + static_cast<double>(c) + 0.5;
    int weakest = -1, strongest = -1;
    for (int strength = 0; strength <= kMaxStrength; ++strength) {
      if ((points[c][strength / 64] >> (strength % 64) & 1) == 0) continue;
      if (weakest < 0) weakest = strength;
      strongest = strength;
      if (!asLines) {
        out << "<circle cx=\"" << Num(x) << "\" cy=\"" << Num(strengthY(strength)) << "\" r=\"2\" stroke=\"none\"/>\n";
      }
    }
    if (asLines && weakest >= 0) Line(out, x, strengthY(weakest) + 1, x, strengthY(strongest) - 1, "stroke-width=\"1\"");
  }
  out << "</g>\n";
}

// Hours of the span, from and to.
using HourSpan = std::pair<int64_t, int64_t>;

void WriteNotRecorded(std::ostream& out, const std::vector<HourSpan>& hours, const TimeAxis& axis) {
  if (hours.empty()) return;
  out << "<g " << kNotRecordedFill << ">\n";
  for (const auto& [from, to] : hours) {
    const double x = axis.X(static_cast<double>(from));
    const double width = axis.X(static_cast<double>(to)) - x;
    out << "<rect x=\"" << Num(x) << "\" y=\"" << Num(kTop) << "\" width=\"" << Num(width) << "\" height=\""
        << Num(kPlotHeight) << "\"/>\n";
  }
  out << "</g>\n";
}

// The strongest strike of each bar's days, as a line through the bars'
// middles; a bar with no strike breaks it, a bar alone between breaks is a
// dot.
void WriteStrongestLine(std::ostream& out, const std::vector<int>& strongest, double barWidth) {
  const double bottom = kTop + kPlotHeight;
  const auto x = [&](size_t i) { return Num(kLeft + (static_cast<double>(i) + 0.5) * barWidth); };
  const auto y = [&](size_t i) { return Num(bottom - strongest[i] / kLongSpanStrengthTop * kPlotHeight); };
  out << "<g fill=\"none\" stroke=\"" << kPointColour
      << "\" stroke-width=\"1.2\" stroke-opacity=\"0.85\" stroke-linejoin=\"round\">\n";
  for (size_t i = 0; i < strongest.size();) {
    if (strongest[i] < 0) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end + 1 < strongest.size() && strongest[end + 1] >= 0) ++end;
    if (end == i) {
      out << "<circle cx=\"" << x(i) << "\" cy=\"" << y(i) << "\" r=\"2\" fill=\"" << kPointColour
          << "\" stroke=\"none\"/>\n";
    } else {
      out << "<polyline points=\"";
      for (size_t p = i; p <= end; ++p) out << (p == i ? "" : " ") << x(p) << ',' << y(p);
      out << "\"/>\n";
    }
    i = end + 1;
  }
  out << "</g>\n";
}

// The legend above the plot's right end: the bars, the strengths and, where
// something is greyed out, what grey means. Each entry keeps its own width.
void WriteLegend(std::ostream& out, bool longSpan, const char* greyMeaning) {
  const double strengthWidth = longSpan ? 150 : 110;
  const double greyWidth = greyMeaning != nullptr ? 100 : 0;
  const double legendX = kLeft + kPlotWidth - 140 - strengthWidth - greyWidth;
  out << "<rect x=\"" << Num(legendX) << "\" y=\"" << Num(kTop - 16) << "\" width=\"10\" height=\"10\" fill=\""
      << kBarColour << "\"/>\n";
  Text(out, legendX + 14, kTop - 7, longSpan ? "events per day" : "events per 10 min", "start");
  if (longSpan) {
    Line(out, legendX + 134, kTop - 11, legendX + 146, kTop - 11,
         (std::string("stroke=\"") + kPointColour + "\" stroke-width=\"1.5\"").c_str());
  } else {
    out << "<circle cx=\"" << Num(legendX + 140) << "\" cy=\"" << Num(kTop - 11) << "\" r=\"3\" fill=\""
        << kPointColour << "\"/>\n";
  }
  Text(out, legendX + 148, kTop - 7, longSpan ? "strongest of the day" : "event strength", "start");
  if (greyMeaning != nullptr) {
    const double greyX = legendX + 140 + strengthWidth;
    out << "<rect x=\"" << Num(greyX) << "\" y=\"" << Num(kTop - 16) << "\" width=\"10\" height=\"10\" "
        << kNotRecordedFill << " stroke=\"#808080\"/>\n";
    Text(out, greyX + 14, kTop - 7, greyMeaning, "start");
  }
}

}  // namespace

SvgChart::SvgChart(std::optional<DayRange> span) : span_(span) {}

bool SvgChart::SpanIsLong() const {
  if (span_.has_value()) return DayNumber(span_->to) - DayNumber(span_->from) + 1 > kMostDaysInDetail;
  return !days_.empty() && days_.back().number - days_.front().number + 1 > kMostDaysInDetail;
}

void SvgChart::BeginDay(const Date& date) {
  const int32_t number = DayNumber(date);
  if (!days_.empty() && days_.back().number == number) return;
  days_.push_back({});
  days_.back().number = number;
  days_.back().midnight = TrueOfLocal(date, 0, INT64_MIN);
  if (!SpanIsLong()) {
    days_.back().detail = std::make_unique<Detail>();
  } else if (!detailDropped_) {
    // From here on the chart draws days, not minutes.
    for (Day& day : days_) day.detail.reset();
    detailDropped_ = true;
  }
}

void SvgChart::Strike(const EventLine& event, TrueMillis at) {
  Day& day = days_.back();
  ++day.events;
  day.strongest = std::max(day.strongest, event.strength);
  day.hoursWithEvents |= uint32_t{1} << (event.millis / kMillisPerHour);
  if (day.detail != nullptr) {
    const auto minute = static_cast<size_t>(
        std::clamp<TrueMillis>((at - day.midnight) / TrueMillis{kMillisPerMinute}, 0, kMostMinutesInADay - 1));
    ++day.detail->slots[minute / 10];
    day.detail->strengths[minute][event.strength / 64] |= uint64_t{1} << (event.strength % 64);
  }
  ++events_;
}

std::vector<std::pair<int64_t, int64_t>> SvgChart::NotRecorded(int32_t firstDay, int32_t dayCount) const {
  std::vector<HourSpan> hours;
  const auto add = [&hours](int64_t from, int64_t to) {
    if (!hours.empty() && hours.back().second == from) {
      hours.back().second = to;
    } else {
      hours.push_back({from, to});
    }
  };
  // A short span without a run log shows every hour as it is.
  if (runLog_ == nullptr && dayCount <= kMostDaysInDetail) return hours;
  const int32_t last = firstDay + dayCount - 1;
  const std::vector<int32_t> inRuns =
      runLog_ != nullptr ? runLog_->DaysInRuns(firstDay, last) : std::vector<int32_t>{};
  auto file = days_.begin();
  auto run = inRuns.begin();
  for (int32_t d = firstDay; d <= last; ++d) {
    while (file != days_.end() && file->number < d) ++file;
    while (run != inRuns.end() && *run < d) ++run;
    const bool hasFile = file != days_.end() && file->number == d;
    const int64_t start = int64_t{d - firstDay} * 24;
    if (run != inRuns.end() && *run == d) {
      // An hour with events was recorded whatever the log says.
      const DayCover cover = CoverOfDay(runLog_, DateOfDayNumber(d), hasFile);
      // The chart draws a file no run touches as recorded (a logger without
      // a run log wrote it), as it always has.
      const bool outsideRuns = hasFile && std::none_of(cover.hours.begin(), cover.hours.end(), [](bool h) { return h; });
      const uint32_t withEvents = hasFile ? file->hoursWithEvents : 0;
      for (int64_t h = 0; h < 24 && !outsideRuns; ++h) {
        if (!cover.hours[static_cast<size_t>(h)] && (withEvents >> h & 1) == 0) add(start + h, start + h + 1);
      }
    } else if (!hasFile) {
      // Outside every run, or without a run log no file.
      add(start, start + 24);
    }
  }
  return hours;
}

void SvgChart::Write(std::ostream& out) const {
  TimeAxis axis;
  if (span_.has_value()) {
    axis.firstDay = DayNumber(span_->from);
    axis.dayCount = DayNumber(span_->to) - axis.firstDay + 1;
  } else if (!days_.empty()) {
    axis.firstDay = days_.front().number;
    axis.dayCount = days_.back().number - axis.firstDay + 1;
  }
  axis.dayCount = std::max(axis.dayCount, 1);
  const bool longSpan = axis.dayCount > kMostDaysInDetail;
  axis.Lay(!longSpan);

  // Short spans: one bar per ten minutes, or where those are narrower than
  // a pixel, the busiest ten minutes of each pixel column. Long ones: one
  // bar per day, or the busiest day of each pixel column.
  const int64_t slotCount = longSpan ? int64_t{axis.dayCount} : axis.Minutes() / 10;
  const bool slotBars = slotCount <= kColumns;
  std::vector<uint64_t> bars(static_cast<size_t>(slotBars ? slotCount : kColumns), 0);
  const auto barOf = [&](int64_t slot) { return static_cast<size_t>(slotBars ? slot : slot * kColumns / slotCount); };
  std::vector<std::array<uint64_t, 2>> points(longSpan ? 0 : kColumns, {0, 0});
  std::vector<int> strongest(longSpan ? bars.size() : 0, -1);
  for (const Day& day : days_) {
    const int64_t offset = int64_t{day.number - axis.firstDay};
    if (offset < 0 || offset >= axis.dayCount) continue;
    if (longSpan) {
      const size_t at = barOf(offset);
      bars[at] = std::max(bars[at], day.events);
      strongest[at] = std::max(strongest[at], day.strongest);
      continue;
    }
    if (day.detail == nullptr) continue;
    const int64_t start = axis.dayStarts[static_cast<size_t>(offset)];
    const int64_t length = std::min<int64_t>(axis.DayLength(static_cast<int32_t>(offset)), kMostMinutesInADay);
    for (int64_t s = 0; s < length / 10; ++s) {
      const size_t at = barOf(start / 10 + s);
      bars[at] = std::max<uint64_t>(bars[at], day.detail->slots[static_cast<size_t>(s)]);
    }
    for (int64_t m = 0; m < length; ++m) {
      auto& column = points[static_cast<size_t>((start + m) * kColumns / (slotCount * 10))];
      column[0] |= day.detail->strengths[static_cast<size_t>(m)][0];
      column[1] |= day.detail->strengths[static_cast<size_t>(m)][1];
    }
  }
  const uint64_t largest = std::max<uint64_t>(1, *std::max_element(bars.begin(), bars.end()));
  const uint64_t step = TickStep(largest);
  const uint64_t top = (largest + step - 1) / step * step;
  // The hours not recorded as minutes of the axis.
  std::vector<HourSpan> notRecorded = NotRecorded(axis.firstDay, axis.dayCount);
  for (auto& [from, to] : notRecorded) {
    from = axis.HourStart(static_cast<int32_t>(from / 24), static_cast<int>(from % 24));
    to = axis.HourStart(static_cast<int32_t>(to / 24), static_cast<int>(to % 24));
  }

  const std::string first = IsoDate(DateOfDayNumber(axis.firstDay));
  const std::string last = IsoDate(DateOfDayNumber(axis.firstDay + axis.dayCount - 1));
  const std::string title = "Lightning " + first + (axis.dayCount > 1 ? " to " + last : "") + ": " +
                            std::to_string(events_) + (events_ == 1 ? " event" : " events");

  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Num(kWidth) << "\" height=\"" << Num(kHeight)
      << "\" viewBox=\"0 0 " << Num(kWidth) << ' ' << Num(kHeight) << "\" font-family=\"DejaVu Sans, Verdana, "
      << "Arial, sans-serif\" font-size=\"12\">\n"
      << "<title>" << title << "</title>\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  Text(out, kWidth / 2, 30, title, "middle", " font-size=\"17\" font-weight=\"bold\"");

  const double bottom = kTop + kPlotHeight;
  // Left axis: events per 10 minutes or per day, with its grid.
  for (uint64_t v = 0; v <= top; v += step) {
    const double y = bottom - static_cast<double>(v) / static_cast<double>(top) * kPlotHeight;
    Line(out, kLeft, y, kLeft + kPlotWidth, y, "stroke=\"#e4e4e4\"");
    Text(out, kLeft - 8, y + 4, std::to_string(v), "end", " fill=\"#3b6fb6\"");
  }
  Text(out, 0, 0, longSpan ? "events per day" : "events per 10 minutes", "middle",
       (" fill=\"#3b6fb6\" transform=\"translate(22," + Num(kTop + kPlotHeight / 2) + ") rotate(-90)\"").c_str());
  // Right axis: strength 0..127.
  const double strengthTop = longSpan ? kLongSpanStrengthTop : 127.0;
  for (int v = 0; v <= strengthTop; v += 20) {
    const double y = bottom - v / strengthTop * kPlotHeight;
    Line(out, kLeft + kPlotWidth, y, kLeft + kPlotWidth + 5, y, "stroke=\"#333\"");
    Text(out, kLeft + kPlotWidth + 8, y + 4, std::to_string(v), "start", " fill=\"#b35f00\"");
  }
  Text(out, 0, 0, "strength (0..127)", "middle",
       (" fill=\"#b35f00\" transform=\"translate(" + Num(kWidth - 20) + "," + Num(kTop + kPlotHeight / 2) +
        ") rotate(90)\"")
           .c_str());

  WriteNotRecorded(out, notRecorded, axis);
  const double barWidth = kPlotWidth / static_cast<double>(bars.size());
  if (longSpan) {
    // A line is thin: over the bars it hides nothing.
    WriteBars(out, bars, top, barWidth, barWidth >= kLeastWidthForGaps);
    WriteStrongestLine(out, strongest, barWidth);
  } else {
    // The strengths behind the bars: over a few days the points are wider
    // than the bars and would hide them. Over a longer span they fill their
    // columns as lines, paler still.
    WritePoints(out, points, slotBars ? 0.6 : 0.35);
    WriteBars(out, bars, top, barWidth, slotBars);
  }

  // Frame and time axis last, over the bars.
  out << "<rect x=\"" << Num(kLeft) << "\" y=\"" << Num(kTop) << "\" width=\"" << Num(kPlotWidth)
      << "\" height=\"" << Num(kPlotHeight) << "\" fill=\"none\" stroke=\"#333\"/>\n";
  WriteTimeAxis(out, axis);
  WriteLegend(out, longSpan,
              notRecorded.empty() ? nullptr : runLog_ != nullptr ? "not recorded" : "no file");
  out << "</svg>\n";
}

}  // namespace stormstat
