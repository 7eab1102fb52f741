#include "stormstat/lib/svgaxis.h"

#include "stormstat/lib/dayline.h"

namespace stormstat {
namespace {

constexpr double kDaysPerMonth = 30.44;
constexpr double kDaysPerYear = 365.25;
// Up to this many days months are named, beyond it years.
constexpr int32_t kMostDaysOfMonths = 731;
// Below this many pixels between them, unlabelled ticks would be a smear.
constexpr double kLeastTickSpacing = 4;

// Every `step`-th month starts a label, counted from January, so that the
// labelled months are the same whatever day the span begins.
constexpr int kMonthSteps[] = {1, 2, 3, 6, 12};

std::vector<DateTick> DayTicks(int32_t firstDay, int32_t dayCount) {
  // About eight dates, each day a tick; grid lines under a month.
  std::vector<DateTick> ticks;
  const int32_t step = (dayCount + 7) / 8;
  for (int32_t d = 0; d < dayCount; ++d) {
    const bool labelled = d % step == 0;
    ticks.push_back({d, labelled ? IsoDate(DateOfDayNumber(firstDay + d)) : "", labelled || dayCount <= 31, false});
  }
  return ticks;
}

std::vector<DateTick> MonthTicks(int32_t firstDay, int32_t dayCount, double width) {
  const double monthWidth = width * kDaysPerMonth / dayCount;
  int step = kMonthSteps[0];
  for (int candidate : kMonthSteps) {
    step = candidate;
    if (candidate * monthWidth >= LabelSpacing(7)) break;
  }
  std::vector<DateTick> ticks;
  Date month = DateOfDayNumber(firstDay);
  month.day = 1;
  for (;;) {
    const int32_t d = DayNumber(month) - firstDay;
    if (d >= dayCount) break;
    if (d >= 0) {
      const bool labelled = (month.month - 1) % step == 0;
      ticks.push_back({d, labelled ? IsoDate(month).substr(0, 7) : "", labelled, false});
    }
    month.month = month.month % 12 + 1;
    if (month.month == 1) ++month.year;
  }
  return ticks;
}

std::vector<DateTick> YearTicks(int32_t firstDay, int32_t dayCount, double width) {
  const double yearWidth = width * kDaysPerYear / dayCount;
  // 1, 2, 5, 10, 20, 50, ... years from one label to the next.
  int64_t step = 1;
  for (int64_t scale = 1; step * yearWidth < LabelSpacing(4); scale *= 10) {
    for (int64_t factor : {1, 2, 5}) {
      step = scale * factor;
      if (step * yearWidth >= LabelSpacing(4)) break;
    }
  }
  const bool monthsShown = yearWidth / 12 >= kLeastTickSpacing;
  const bool yearsShown = yearWidth >= kLeastTickSpacing;
  std::vector<DateTick> ticks;
  const Date first = DateOfDayNumber(firstDay);
  const Date last = DateOfDayNumber(firstDay + dayCount - 1);
  for (int year = first.year; year <= last.year; ++year) {
    for (int month = 1; month <= (monthsShown ? 12 : 1); ++month) {
      const int32_t d = DayNumber({year, month, 1}) - firstDay;
      if (d < 0 || d >= dayCount) continue;
      const bool labelled = month == 1 && year % step == 0;
      if (labelled) {
        ticks.push_back({d, std::to_string(year), true, false});
      } else if (month == 1 ? yearsShown : true) {
        ticks.push_back({d, "", false, month != 1});
      }
    }
  }
  return ticks;
}

}  // namespace

double LabelSpacing(size_t characters) {
  // Digits are about 7.6 px wide in 12 px type; half as much again keeps
  // the labels clear of each other.
  return static_cast<double>(characters) * 7.6 * 1.5;
}

std::vector<DateTick> DateTicks(int32_t firstDay, int32_t dayCount, double width) {
  if (dayCount <= 62) return DayTicks(firstDay, dayCount);
  if (dayCount <= kMostDaysOfMonths) return MonthTicks(firstDay, dayCount, width);
  return YearTicks(firstDay, dayCount, width);
}

}  // namespace stormstat
