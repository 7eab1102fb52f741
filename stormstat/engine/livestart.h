// The lines a live view finds in a day file at its start. Of the hour the
// autumn change runs twice, the file's order tells a line's pass only
// where the file goes back in time; for the lines at its end, read an hour
// or so after they came, the order says first pass and cannot know better.
// The file's modification time can: the logger writes each line as its
// strike comes, so the last line is at or a little before it.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "stormstat/lib/clock.h"
#include "stormstat/lib/dayline.h"

namespace stormstat {

// A strike read now cannot lie ahead of the clock, but the logger's clock
// may be a little ahead of ours.
constexpr TrueMillis kClockSlack = 5 * 60'000;

// Whether a file's last line, of a local time the change gives twice and
// read in its first pass at `first`, is in truth of the second, at
// `second`: the file, last written at `modified`, was written since the
// second pass began and not before that line (give or take the logger's
// clock), and not so long after it that the time is some later touch's.
// A time ahead of `now` counts as now.
bool LastLineInSecondPass(TrueMillis first, TrueMillis second, TrueMillis secondFrom, TrueMillis modified,
                          TrueMillis now);

// Hands on the lines found at a start as the order times them, but holds
// those of the repeated hour's first pass while nothing else has come
// after them: the run at the file's end is settled by End.
class StartLines {
 public:
  using Sink = std::function<void(const EventLine& event, TrueMillis at)>;
  StartLines(LineClock& clock, Sink sink) : clock_(clock), sink_(std::move(sink)) {}

  // A line timed `at` by the order. `skipped` counts the lines that were
  // no event so far.
  void Take(const EventLine& event, TrueMillis at, uint64_t skipped);
  // The end of what the file held: the run in the pass the modification
  // time says, if its last line is the file's (no bad line after it, no
  // line left open).
  void End(uint64_t skipped, bool openLine, TrueMillis modified, TrueMillis now);

 private:
  bool InFirstPass(const Date& date, TrueMillis at);
  void Release();

  struct Held {
    EventLine event;
    TrueMillis at = 0;
  };
  LineClock& clock_;
  Sink sink_;
  std::vector<Held> held_;
  uint64_t skipped_ = 0;
  // The repeated hour of the day looked up last.
  Date spanDay_{};
  bool hasSpan_ = false;
  TrueMillis secondFrom_ = 0, secondTo_ = 0;
};

}  // namespace stormstat
