// A self-contained SVG chart of the days read. Up to two weeks: events per
// 10 minutes as bars over the time axis, each event's strength as a point
// on a second axis, hours and dates on the time axis. Over longer spans:
// events per day as bars and the day's strongest strike as a line, dates,
// months or years on the axis. The range and total in the title; what was
// not recorded (by the logger's run log; without one, over long spans, the
// days without a file) greyed out.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "stormstat/lib/runlog.h"
#include "stormstat/lib/sources.h"

namespace stormstat {

constexpr int kSlotsPerDay = 144;  // ten minutes each
// Up to this many days a chart shows each ten minutes and each strike.
constexpr int32_t kMostDaysInDetail = 14;

class SvgChart : public DaySink {
 public:
  // `span`: the days the time axis covers; without one, the first to the
  // last day read.
  explicit SvgChart(std::optional<DayRange> span = std::nullopt);

  // The logger's run log, where there is one: the hours outside its runs
  // are greyed out.
  void SetRunLog(const RunLog* log) { runLog_ = log != nullptr && log->Present() ? log : nullptr; }

  void BeginDay(const Date& date) override;
  void EndDay() override {}

  void Write(std::ostream& out) const;

 protected:
  void Strike(const EventLine& event, TrueMillis at) override;

 private:
  // What a short span draws of a day: the bar counts, and which strengths
  // occur in each minute (a point per minute and strength is all a chart
  // can show). Not kept over long spans, which draw the day's sums alone.
  // Of true time from the local midnight: a day the autumn change
  // lengthens has an hour more.
  static constexpr int kMostMinutesInADay = 25 * 60;
  struct Detail {
    std::array<uint32_t, kMostMinutesInADay / 10> slots{};
    std::array<std::array<uint64_t, 2>, kMostMinutesInADay> strengths{};  // per minute, bit per strength
  };
  struct Day {
    int32_t number = 0;
    uint64_t events = 0;
    int strongest = -1;
    uint32_t hoursWithEvents = 0;  // bit per hour
    TrueMillis midnight = 0;       // the true time of its local midnight
    std::unique_ptr<Detail> detail;
  };

  bool SpanIsLong() const;
  // The hours of the span not recorded, from and to (hours from its start),
  // each run of them once.
  std::vector<std::pair<int64_t, int64_t>> NotRecorded(int32_t firstDay, int32_t dayCount) const;

  std::optional<DayRange> span_;
  const RunLog* runLog_ = nullptr;
  std::vector<Day> days_;
  uint64_t events_ = 0;
  bool detailDropped_ = false;
};

}  // namespace stormstat
