// A self-contained SVG chart of the days read: events per 10 minutes as bars
// over the time axis, each event's strength as a point on a second axis,
// hours and dates on the time axis, the range and total in the title.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <vector>

#include "stormstat/sources.h"

namespace stormstat {

constexpr int kSlotsPerDay = 144;  // ten minutes each

class SvgChart : public DaySink {
 public:
  // `span`: the days the time axis covers; without one, the first to the
  // last day read.
  explicit SvgChart(std::optional<DayRange> span = std::nullopt) : span_(span) {}

  void BeginDay(const Date& date) override;
  void Event(const EventLine& event) override;
  void EndDay() override {}

  void Write(std::ostream& out) const;

 private:
  // Per day: the bar counts, and which strengths occur in each minute (a
  // point per minute and strength is all a chart can show).
  struct Day {
    int32_t number = 0;
    std::array<uint32_t, kSlotsPerDay> slots{};
    std::vector<std::array<uint64_t, 2>> strengths;  // per minute, bit per strength
  };

  std::optional<DayRange> span_;
  std::vector<Day> days_;
  uint64_t events_ = 0;
};

}  // namespace stormstat
