/*
 * Counts strikes into a histogram of strength classes, keeps a short list of the strongest, and
 * prints both as text. Each strike updates counts and list at once, so memory stays constant
 * however many come. BeginDay must precede a day's strikes, since they are stamped with the date
 * it stored. The list stays unordered until the report takes a sorted copy.
 */
#include "stormstat/lib/strengths.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "stormstat/lib/csv.h"
#include "stormstat/lib/report.h"

namespace stormstat {
namespace {

constexpr int kStrengthBarWidth = 56;

// Stronger first, then earlier.
bool Before(const StrongStrike& a, const StrongStrike& b) {
  if (a.strength != b.strength) return a.strength > b.strength;
  return a.at < b.at;
}

}  // namespace

void StrengthCounter::Strike(const EventLine& event, TrueMillis at) {
  ++events_;
  // The strength is used as an index and must lie in 0..kMaxStrength: 19 / 8 gives class 2,
  // printed as 16..23.
  ++classes_[static_cast<size_t>(event.strength / kStrengthClassWidth)];
  const StrongStrike strike{date_, event.millis, event.strength, at};
  if (strongest_.size() < kStrongestShown) {
    strongest_.push_back(strike);
    return;
  }
  // Replace the weakest kept (the latest of equals) when this one comes first.
  const auto weakest = std::max_element(strongest_.begin(), strongest_.end(), Before);
  // A strike equal in both strength and time leaves the kept one in place.
  if (Before(strike, *weakest)) *weakest = strike;
}

std::vector<StrongStrike> StrengthCounter::Strongest() const {
  std::vector<StrongStrike> sorted = strongest_;
  std::sort(sorted.begin(), sorted.end(), Before);
  return sorted;
}

void WriteStrengths(std::ostream& out, const StrengthCounter& counter) {
  out << "strengths of " << counter.Events() << (counter.Events() == 1 ? " event" : " events")
      << ", in classes of " << kStrengthClassWidth << "\n";
  const auto& classes = counter.Classes();
  const uint64_t largest = *std::max_element(classes.begin(), classes.end());
  for (int c = 0; c < kStrengthClasses; ++c) {
    char row[64];
    std::snprintf(row, sizeof row, "%3d..%-3d %9llu  ", c * kStrengthClassWidth, c * kStrengthClassWidth + 7,
                  static_cast<unsigned long long>(classes[static_cast<size_t>(c)]));
    // The row ends in two blanks, which the loop below trims when the bar adds nothing.
    std::string line = row + Bar(classes[static_cast<size_t>(c)], largest, kStrengthBarWidth);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << '\n';
  }
  const std::vector<StrongStrike> strongest = counter.Strongest();
  if (strongest.empty()) return;
  out << "\nthe " << strongest.size() << " strongest\n";
  std::vector<Date> marked;
  for (const StrongStrike& strike : strongest) {
    const bool second = InSecondPass(strike.date, strike.millis, strike.at);
    // Strikes come by strength, so one date can recur at scattered places: the search keeps it to
    // a single note.
    if (second && std::find(marked.begin(), marked.end(), strike.date) == marked.end()) marked.push_back(strike.date);
    out << "  " << IsoDate(strike.date) << ' ' << IsoTimestamp(strike.date, strike.millis).substr(11)
        << (second ? kSecondPassMark : " ") << ' ' << strike.strength << '\n';
  }
  std::sort(marked.begin(), marked.end());
  for (const Date& date : marked) out << SecondPassNote(date) << '\n';
}

}  // namespace stormstat
