/*
 * Gathers lightning events day by day and draws them as one SVG chart. BeginDay must come before
 * Event, which counts into the last opened day. Write then fixes the day range, folds the days
 * into at most 820 bars and 820 point columns, and rounds the left scale up to a whole tick. It
 * prints from back to front, since SVG paints later elements over earlier ones: grid, points,
 * bars, frame, time axis, legend. The drawing helpers keep no state; they share the plot rectangle
 * set by the constants below.
 */
#include "stormstat/svg.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "stormstat/daystats.h"

namespace stormstat {
namespace {

constexpr double kWidth = 960, kHeight = 480;
constexpr double kLeft = 70, kRight = 70, kTop = 56, kBottom = 72;
// 960 - 70 - 70 = 820 units wide and 480 - 56 - 72 = 352 high; one unit of width is one column.
constexpr double kPlotWidth = kWidth - kLeft - kRight;
constexpr double kPlotHeight = kHeight - kTop - kBottom;
constexpr int kColumns = static_cast<int>(kPlotWidth);
// Above this many distinct points a column shows its strengths as one
// line from the weakest to the strongest: the picture is the same, the file
// stays small.
constexpr size_t kMostPoints = 8000;
constexpr const char* kBarColour = "#3b6fb6";
constexpr const char* kPointColour = "#e07b00";

std::string Num(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  std::string text = buffer;
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  return text;
}

// The smallest of 1, 2, 5 x 10^k at or above value / 5: about five ticks.
uint64_t TickStep(uint64_t largest) {
  // Tries 1, 2, 5, 10, 20, 50 and so on. For 37: 5 x 5 = 25 is too small, 10 x 5 = 50 is enough,
  // so the step is 10.
  uint64_t step = 1;
  for (;;) {
    for (uint64_t factor : {1, 2, 5}) {
      if (step * factor * 5 >= largest) return step * factor;
    }
    step *= 10;
  }
}

// The text goes in unescaped, so it must hold no < or &. `extra` is pasted straight after the
// text-anchor attribute and has to start with a space.
void Text(std::ostream& out, double x, double y, const std::string& text, const char* anchor,
          const char* extra = "") {
  out << "<text x=\"" << Num(x) << "\" y=\"" << Num(y) << "\" text-anchor=\"" << anchor << "\"" << extra << ">"
      << text << "</text>\n";
}

void Line(std::ostream& out, double x1, double y1, double x2, double y2, const char* style) {
  out << "<line x1=\"" << Num(x1) << "\" y1=\"" << Num(y1) << "\" x2=\"" << Num(x2) << "\" y2=\"" << Num(y2)
      << "\" " << style << "/>\n";
}

struct TimeAxis {
  int32_t firstDay = 0;
  int32_t dayCount = 1;
  double X(double minuteOfSpan) const {
    // Minute 0 lands on the left edge, 70, the end of the span on 890. With two days, minute 1440
    // gives 70 + 1440 / 2880 * 820 = 480. dayCount must not be 0.
    return kLeft + minuteOfSpan / (static_cast<double>(dayCount) * kMinutesPerDay) * kPlotWidth;
  }
};

void WriteTimeAxis(std::ostream& out, const TimeAxis& axis) {
  const double bottom = kTop + kPlotHeight;
  const int days = axis.dayCount;
  // Hours on the axis while a day is wide enough to read them.
  const int hourStep = days == 1 ? 2 : days <= 3 ? 6 : 0;
  // One day steps by 2 hours, three days by 6; both put the labels 820 / 12 = 68.3 units apart.
  if (hourStep > 0) {
    for (int d = 0; d < days; ++d) {
      for (int h = 0; h < 24; h += hourStep) {
        const double x = axis.X(static_cast<double>(d) * kMinutesPerDay + h * 60);
        Line(out, x, bottom, x, bottom + 5, "stroke=\"#333\"");
        Text(out, x, bottom + 18, (h < 10 ? "0" : "") + std::to_string(h) + ":00", "middle");
      }
    }
    const double end = axis.X(static_cast<double>(days) * kMinutesPerDay);
    Line(out, end, bottom, end, bottom + 5, "stroke=\"#333\"");
    Text(out, end, bottom + 18, "24:00", "middle");
  }
  // In doubles: a span of thousands of years has more minutes than an int.
  const auto tick = [&](int32_t day, const std::string& label, bool grid) {
    const double x = axis.X(static_cast<double>(day) * kMinutesPerDay);
    Line(out, x, bottom, x, bottom + 5, "stroke=\"#333\"");
    if (!label.empty()) Text(out, x, bottom + 18, label, "middle");
    // Day 0 gets no grid line: it would lie on the frame's left edge.
    if (grid && day > 0) Line(out, x, kTop, x, bottom, "stroke=\"#999\" stroke-dasharray=\"3,3\"");
  };
  if (days <= 14) {
    // Each day's name under its middle, midnights as grid lines.
    for (int d = 0; d < days; ++d) {
      const std::string date = IsoDate(DateOfDayNumber(axis.firstDay + d));
      Text(out, axis.X((d + 0.5) * kMinutesPerDay), bottom + (hourStep > 0 ? 36 : 18),
           days <= 7 ? date : date.substr(5), "middle");
      if (d > 0) tick(d, "", true);
    }
  } else if (days <= 62) {
    // About eight dates.
    const int step = (days + 7) / 8;
    // The step is rounded up to keep to eight labels: 15 days give step 2, 62 days step 8.
    for (int d = 0; d < days; ++d) {
      const bool labelled = d % step == 0;
      tick(d, labelled ? IsoDate(DateOfDayNumber(axis.firstDay + d)) : "", labelled || days <= 31);
    }
  } else {
    // Months, at most about twelve of them named.
    const int months = days / 30 + 1;
    const int step = (months + 11) / 12;
    int month = 0;
    for (int d = 0; d < days; ++d) {
      const Date date = DateOfDayNumber(axis.firstDay + d);
      // Ticks stand on the first of a month. `month` counts the firsts met so far, so the first
      // one is named wherever the span begins. A span of 365 days gives months = 13 and step = 2.
      if (date.day != 1) continue;
      tick(d, month % step == 0 ? IsoDate(date).substr(0, 7) : "", month % step == 0);
      ++month;
    }
  }
  Text(out, kLeft + kPlotWidth / 2, kHeight - 12, hourStep > 0 ? "local time (hours), date" : "date", "middle");
}

// `top` is the value at the plot's upper edge and must not be 0. A bar of 30 under a top of 40 is
// 30 / 40 * 352 = 264 high.
void WriteBars(std::ostream& out, const std::vector<uint64_t>& bars, uint64_t top, double barWidth, bool gaps) {
  const double bottom = kTop + kPlotHeight;
  out << "<g fill=\"" << kBarColour << "\" fill-opacity=\"0.8\">\n";
  for (size_t i = 0; i < bars.size(); ++i) {
    if (bars[i] == 0) continue;
    const double height = static_cast<double>(bars[i]) / static_cast<double>(top) * kPlotHeight;
    const double x = kLeft + static_cast<double>(i) * barWidth;
    // With gaps a bar takes the middle 80 percent of its slot; without them it fills its column,
    // so neighbours join up.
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
      // Word 0 holds strengths 0..63, word 1 the rest: strength 100 is bit 36 of word 1, as Event
      // sets it.
      if ((points[c][strength / 64] >> (strength % 64) & 1) == 0) continue;
      if (weakest < 0) weakest = strength;
      strongest = strength;
      if (!asLines) {
        out << "<circle cx=\"" << Num(x) << "\" cy=\"" << Num(strengthY(strength)) << "\" r=\"2\" stroke=\"none\"/>\n";
      }
    }
    // SVG's y grows downwards, so + 1 and - 1 lengthen the line at both ends; a column with a
    // single strength still gets a line two units long.
    if (asLines && weakest >= 0) Line(out, x, strengthY(weakest) + 1, x, strengthY(strongest) - 1, "stroke-width=\"1\"");
  }
  out << "</g>\n";
}

}  // namespace

void SvgChart::BeginDay(const Date& date) {
  // Compared with the last entry only, so a day announced twice in a row goes on. Days should come
  // in ascending order: without a span, Write takes the first and last entries as the range.
  const int32_t number = DayNumber(date);
  if (days_.empty() || days_.back().number != number) {
    days_.push_back({});
    days_.back().number = number;
    days_.back().strengths.resize(kMinutesPerDay);
  }
}

// Relies on its caller: BeginDay has run, millis lies within the day and strength within 0..127.
// An event at 10:30, millis 37,800,000, goes to slot 63 and minute 630.
void SvgChart::Event(const EventLine& event) {
  Day& day = days_.back();
  ++day.slots[event.millis / (10 * kMillisPerMinute)];
  day.strengths[event.millis / kMillisPerMinute][event.strength / 64] |= uint64_t{1} << (event.strength % 64);
  ++events_;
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
  // A range that ends before it starts would give 0 or less, and dayCount is a divisor below.
  axis.dayCount = std::max(axis.dayCount, 1);

  // Bars: one per ten minutes, or where those are narrower than a pixel,
  // the busiest ten minutes of each pixel column.
  const int64_t slotCount = int64_t{axis.dayCount} * kSlotsPerDay;
  // Five days make 720 slots and get a bar each; six make 864, more than the 820 columns, and are
  // folded.
  const bool slotBars = slotCount <= kColumns;
  std::vector<uint64_t> bars(static_cast<size_t>(slotBars ? slotCount : kColumns), 0);
  std::vector<std::array<uint64_t, 2>> points(kColumns, {0, 0});
  for (const Day& day : days_) {
    const int64_t offset = int64_t{day.number - axis.firstDay};
    // Days outside the range are left out; their index would also fall outside the vectors.
    if (offset < 0 || offset >= axis.dayCount) continue;
    for (int s = 0; s < kSlotsPerDay; ++s) {
      const int64_t slot = offset * kSlotsPerDay + s;
      // Over ten days, slot 720 of 1440 goes to column 720 * 820 / 1440 = 410, and the last slot,
      // 1439, to 819.
      const size_t at = static_cast<size_t>(slotBars ? slot : slot * kColumns / slotCount);
      // The maximum, not the sum, so a folded bar still reads as events per 10 minutes on the left
      // axis.
      bars[at] = std::max<uint64_t>(bars[at], day.slots[s]);
    }
    for (int m = 0; m < kMinutesPerDay; ++m) {
      const int64_t minute = offset * kMinutesPerDay + m;
      // slotCount * 10 is the span in minutes. Minutes that share a column have their strengths
      // joined by the OR below.
      auto& column = points[static_cast<size_t>(minute * kColumns / (slotCount * 10))];
      column[0] |= day.strengths[m][0];
      column[1] |= day.strengths[m][1];
    }
  }
  // At least 1, so a chart without events still has a scale and nothing divides by zero.
  const uint64_t largest = std::max<uint64_t>(1, *std::max_element(bars.begin(), bars.end()));
  const uint64_t step = TickStep(largest);
  // Rounded up to a whole step: 37 with step 10 gives 40, so the tick loop ends exactly on the
  // upper edge.
  const uint64_t top = (largest + step - 1) / step * step;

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
  // Left axis: events per 10 minutes, with its grid.
  for (uint64_t v = 0; v <= top; v += step) {
    const double y = bottom - static_cast<double>(v) / static_cast<double>(top) * kPlotHeight;
    Line(out, kLeft, y, kLeft + kPlotWidth, y, "stroke=\"#e4e4e4\"");
    Text(out, kLeft - 8, y + 4, std::to_string(v), "end", " fill=\"#3b6fb6\"");
  }
  // Written at 0,0 and placed by the transform: translate moves the origin to the middle of the
  // plot's height, rotate makes the text read upwards. The temporary string lives until Text
  // returns, so c_str() holds for the call.
  Text(out, 0, 0, "events per 10 minutes", "middle",
       (" fill=\"#3b6fb6\" transform=\"translate(22," + Num(kTop + kPlotHeight / 2) + ") rotate(-90)\"").c_str());
  // Right axis: strength 0..127.
  for (int v = 0; v <= 120; v += 20) {
    const double y = bottom - v / 127.0 * kPlotHeight;
    Line(out, kLeft + kPlotWidth, y, kLeft + kPlotWidth + 5, y, "stroke=\"#333\"");
    Text(out, kLeft + kPlotWidth + 8, y + 4, std::to_string(v), "start", " fill=\"#b35f00\"");
  }
  Text(out, 0, 0, "strength (0..127)", "middle",
       (" fill=\"#b35f00\" transform=\"translate(" + Num(kWidth - 20) + "," + Num(kTop + kPlotHeight / 2) +
        ") rotate(90)\"")
           .c_str());

  // The strengths behind the bars: over a few days the points are wider
  // than the bars and would hide them. Over a long span they fill their
  // columns as lines, paler still.
  const double barWidth = kPlotWidth / static_cast<double>(bars.size());
  WritePoints(out, points, slotBars ? 0.6 : 0.35);
  WriteBars(out, bars, top, barWidth, slotBars);

  // Frame and time axis last, over the bars.
  out << "<rect x=\"" << Num(kLeft) << "\" y=\"" << Num(kTop) << "\" width=\"" << Num(kPlotWidth)
      << "\" height=\"" << Num(kPlotHeight) << "\" fill=\"none\" stroke=\"#333\"/>\n";
  WriteTimeAxis(out, axis);
  // Legend, above the plot's right end.
  const double legendX = kLeft + kPlotWidth - 250;
  out << "<rect x=\"" << Num(legendX) << "\" y=\"" << Num(kTop - 16) << "\" width=\"10\" height=\"10\" fill=\""
      << kBarColour << "\"/>\n";
  Text(out, legendX + 14, kTop - 7, "events per 10 min", "start");
  out << "<circle cx=\"" << Num(legendX + 140) << "\" cy=\"" << Num(kTop - 11) << "\" r=\"3\" fill=\""
      << kPointColour << "\"/>\n";
  Text(out, legendX + 148, kTop - 7, "event strength", "start");
  out << "</svg>\n";
}

}  // namespace stormstat
