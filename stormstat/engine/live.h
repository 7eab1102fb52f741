// The live view's model: the events of the last hour and the last few,
// taken from today's day file as it grows (and the next day's after
// midnight), and the screen lines drawn from them. Spans are true elapsed
// time, so a change of summer time neither adds nor takes an hour. No
// terminal here: the clock and the file reading are the only outside
// things, so a test can drive it with any time.
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "stormstat/engine/livestart.h"
#include "stormstat/lib/alert.h"
#include "stormstat/lib/clock.h"
#include "stormstat/lib/dayfile.h"
#include "stormstat/lib/dayline.h"

namespace stormstat {

constexpr int kRecentEvents = 10;
constexpr TrueMillis kAllClearMillis = 30 * 60'000;
constexpr int kRateMinutes = 60;

struct LiveEvent {
  TrueMillis at = 0;  // when it happened
  Date date;          // and the local time the file gives it
  uint32_t millis = 0;
  int strength = 0;
  bool again = false;  // of a file read anew: among as many as were read before
};

class LiveWindow {
 public:
  void Add(const LiveEvent& event);
  // Forget the events of local date `day` and later (a file read anew).
  void DropDay(const Date& day);
  // Forget what is over an hour older than `now` (the last few stay).
  void Prune(TrueMillis now);

  // Events in the `minutes` before `now`.
  uint64_t CountSince(TrueMillis now, int minutes) const;
  // The times of the events after `from` up to `to`, oldest first.
  std::vector<TrueMillis> TimesBetween(TrueMillis from, TrueMillis to) const;
  // Events per minute over the last hour, oldest minute first.
  std::array<uint64_t, kRateMinutes> PerMinute(TrueMillis now) const;
  const std::deque<LiveEvent>& Recent() const { return recent_; }
  bool AnyEvent() const { return !recent_.empty(); }
  // The newest event; only when AnyEvent().
  const LiveEvent& Last() const { return recent_.back(); }
  TrueMillis LastEvent() const { return recent_.empty() ? 0 : recent_.back().at; }

 private:
  std::deque<LiveEvent> hour_;    // in order of time
  std::deque<LiveEvent> recent_;  // the last kRecentEvents, in order of time
};

// When a file was last written, on the clock the strikes are timed by.
TrueMillis ModifiedAt(const struct stat& info);

// Follows the day files of one folder: today's as it grows, the next one
// once the date has changed. Bad lines are kept in Messages().
class DayFollower {
 public:
  explicit DayFollower(std::string folder);

  // Reads what is new; at a change of the local date the old day's file is
  // read to its end first. On the first call the day before is read too,
  // so that the last hour is whole just after midnight. True when events
  // came.
  bool Update(TrueMillis now);

  // Called with every event as it is read (also those of the start and of a
  // file read anew), in the order of the files.
  void OnEvent(std::function<void(const LiveEvent&)> sink) { onEvent_ = std::move(sink); }

  const LiveWindow& Window() const { return window_; }
  const std::string& Path() const { return path_; }
  const Date& Day() const { return day_; }
  uint64_t EventsToday() const { return today_; }
  bool FileSeen() const { return fileSeen_; }
  // Bad lines of the files as they are now: those of a file replaced and
  // read anew count once.
  uint64_t SkippedLines() const { return diagnostics_.SkippedLines() - forgotten_; }
  std::string LastMessage() const { return lastMessage_; }
  // While today's file is there but cannot be read (a named pipe, a folder,
  // a link to a missing file): why, as said in Messages(); else empty.
  const std::string& Unread() const { return unread_; }
  std::string Messages() const { return messages_.str(); }

  // Told when today's file is (re)opened from its start -- a new day, or the
  // file replaced or cut back -- and of each of its events as it is read.
  // For a reader that keeps more of the day than the last hour.
  void Listen(std::function<void()> onOpen, std::function<void(const LiveEvent&)> onTodayEvent) {
    onOpen_ = std::move(onOpen);
    onTodayEvent_ = std::move(onTodayEvent);
  }

 private:
  bool ReadNew();
  void Open(const Date& day);
  void ReadWholeDay(const Date& day);
  LiveEvent TakeEvent(const EventLine& event, TrueMillis at, bool again = false);
  void TakeTodayEvent(const EventLine& event, TrueMillis at);
  TrueMillis TrueTimeOf(const EventLine& event);
  void SayUnread(const std::string& why);
  void NoteMessages();
  void KeepTail(const char* data, size_t size);
  bool SameTail(int fd) const;
  static constexpr size_t kTailBytes = 64;

  std::string folder_;
  std::ostringstream messages_;
  Diagnostics diagnostics_;
  LiveWindow window_;
  Date day_;
  TrueMillis now_ = 0;  // of the Update reading
  std::string path_;
  bool started_ = false;
  bool fileSeen_ = false;
  uint64_t today_ = 0;
  uint64_t againLeft_ = 0;  // events of a file read anew that were read before
  uint64_t skippedAtOpen_ = 0;
  uint64_t forgotten_ = 0;
  uint64_t offset_ = 0;
  uint64_t inode_ = 0;
  std::string tail_;  // the last bytes read, up to kTailBytes
  LineSplitter splitter_;
  std::unique_ptr<DayFileChecker> checker_;
  std::string lastMessage_;
  std::string unread_;
  std::string unreadSaid_;  // the last of them said in Messages()
  size_t messagesSeen_ = 0;
  std::function<void(const LiveEvent&)> onEvent_;
  std::function<void()> onOpen_;
  std::function<void(const LiveEvent&)> onTodayEvent_;
  // Which pass of the autumn's repeated hour a line is in: from the lines'
  // order, and for a line that came since the last look at the file, from
  // the clock of that look.
  static constexpr TrueMillis kNever = INT64_MIN;
  LineClock lineClock_;
  LineClock dayStartClock_;  // as it stood when today's file was first opened
  Date clockDay_;
  TrueMillis lookedAt_ = kNever;
  TrueMillis newSince_ = kNever;
  // What today's file held when it was first read, its last lines in the
  // pass its modification time says.
  StartLines start_{lineClock_, [this](const EventLine& e, TrueMillis at) { TakeTodayEvent(e, at); }};
};

// What the live view shows at `now`, for the terminal, the web page and the
// alerts alike.
struct LiveReading {
  TrueMillis now = 0;
  LocalTime local;  // of now
  uint64_t today = 0;
  uint64_t lastMinute = 0;
  uint64_t last10Minutes = 0;
  uint64_t lastHour = 0;
  std::array<uint64_t, kRateMinutes> perMinute{};  // oldest minute first
  bool anyStrike = false;  // since yesterday began
  LiveEvent last;          // when anyStrike
  TrueMillis sinceLast = 0;
  bool allClear = true;      // no strike for 30 minutes (or none at all)
  TrueMillis allClearIn = 0;  // when not allClear: ms until it is
};
LiveReading ReadLive(const DayFollower& follower, TrueMillis now);

// The live screen, at most 80 x 24, as lines of UTF-8. With `alert`, its
// state and countdown stand where the plain 30-minute countdown would.
std::vector<std::string> LiveScreen(const DayFollower& follower, TrueMillis now, const AlertMachine* alert = nullptr);

}  // namespace stormstat
