// The chart's time axis over more than two weeks: which days get a tick and
// what each says. Dates for a few weeks, whole months for up to two years,
// whole years beyond, each kind labelled as sparsely as it takes for the
// labels to stand apart at the chart's width.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stormstat {

struct DateTick {
  int32_t day = 0;      // from the span's first day
  std::string label;    // empty: a tick alone
  bool grid = false;    // a grid line over the plot
  bool minor = false;   // a short tick: a month between years
};

// Ticks for `dayCount` days from day number `firstDay` on an axis
// `width` pixels wide, in order of their day.
std::vector<DateTick> DateTicks(int32_t firstDay, int32_t dayCount, double width);

// The least distance between the middles of two labels, in pixels, for
// labels of `characters` characters (12 px type).
double LabelSpacing(size_t characters);

}  // namespace stormstat
