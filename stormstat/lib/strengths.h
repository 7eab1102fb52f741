// How strong the strikes were: the strength is the one physical quantity
// the receiver gives. A histogram in classes of 8 and the strongest few.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "stormstat/lib/sources.h"

namespace stormstat {

constexpr int kStrengthClassWidth = 8;
constexpr int kStrengthClasses = (kMaxStrength + 1) / kStrengthClassWidth;
constexpr size_t kStrongestShown = 10;

struct StrongStrike {
  Date date;
  uint32_t millis = 0;
  int strength = 0;
  TrueMillis at = 0;
};

class StrengthCounter : public DaySink {
 public:
  void BeginDay(const Date& date) override { date_ = date; }
  void EndDay() override {}

  const std::array<uint64_t, kStrengthClasses>& Classes() const { return classes_; }
  // Strongest first; of equals, the earliest in true time.
  std::vector<StrongStrike> Strongest() const;
  uint64_t Events() const { return events_; }

 protected:
  void Strike(const EventLine& event, TrueMillis at) override;

 private:
  Date date_;
  std::array<uint64_t, kStrengthClasses> classes_{};
  std::vector<StrongStrike> strongest_;  // at most kStrongestShown, unordered
  uint64_t events_ = 0;
};

void WriteStrengths(std::ostream& out, const StrengthCounter& counter);

}  // namespace stormstat
