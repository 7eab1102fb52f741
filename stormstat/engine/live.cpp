#include "stormstat/engine/live.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <utility>

#include "stormstat/engine/livestart.h"
#include "stormstat/lib/csv.h"
#include "stormstat/lib/report.h"
#include "stormstat/lib/sources.h"

namespace stormstat {
namespace {

constexpr TrueMillis kMinute = 60'000;
constexpr int kChartRows = 4;
constexpr size_t kChartLeft = 7;
constexpr size_t kScreenWidth = 80;
constexpr const char* kChartBlocks[] = {" ", "▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};

// h:mm:ss of a span; whole seconds, rounded down.
std::string SpanText(TrueMillis span) {
  const int64_t seconds = std::max<TrueMillis>(span, 0) / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

size_t Columns(const std::string& utf8) {
  size_t columns = 0;
  for (const char c : utf8) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return columns;
}

// `left`, then `right` ending at column 80.
std::string Spread(const std::string& left, const std::string& right) {
  const size_t used = Columns(left) + Columns(right);
  return left + std::string(used < kScreenWidth ? kScreenWidth - used : 1, ' ') + right;
}

// The mark of a time of the autumn's repeated hour, second pass, with the
// date whose note explains it kept for under the screen.
struct PassMarks {
  bool any = false;
  Date date;
  const char* Of(const Date& day, uint32_t millis, TrueMillis at, const char* otherwise = "") {
    if (!InSecondPass(day, millis, at)) return otherwise;
    if (!any) date = day;
    any = true;
    return kSecondPassMark;
  }
};

// Cut to 80 columns, keeping the end of a long path or message readable.
std::string FitLeft(const std::string& text, size_t width) {
  if (Columns(text) <= width) return text;
  return "..." + text.substr(text.size() - (width - 3));
}

}  // namespace

TrueMillis ModifiedAt(const struct stat& info) {
  return static_cast<TrueMillis>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
}

void LiveWindow::Add(const LiveEvent& event) {
  const auto later = [](const LiveEvent& a, const LiveEvent& b) { return a.at < b.at; };
  hour_.insert(std::upper_bound(hour_.begin(), hour_.end(), event, later), event);
  recent_.insert(std::upper_bound(recent_.begin(), recent_.end(), event, later), event);
  while (recent_.size() > kRecentEvents) recent_.pop_front();
}

void LiveWindow::DropDay(const Date& day) {
  const auto ofDay = [&day](const LiveEvent& event) { return event.date >= day; };
  hour_.erase(std::remove_if(hour_.begin(), hour_.end(), ofDay), hour_.end());
  recent_.erase(std::remove_if(recent_.begin(), recent_.end(), ofDay), recent_.end());
}

void LiveWindow::Prune(TrueMillis now) {
  while (!hour_.empty() && hour_.front().at <= now - kRateMinutes * kMinute) hour_.pop_front();
}

uint64_t LiveWindow::CountSince(TrueMillis now, int minutes) const {
  const TrueMillis since = now - minutes * kMinute;
  const auto first = std::upper_bound(hour_.begin(), hour_.end(), since,
                                      [](TrueMillis at, const LiveEvent& e) { return at < e.at; });
  return static_cast<uint64_t>(hour_.end() - first);
}

std::vector<TrueMillis> LiveWindow::TimesBetween(TrueMillis from, TrueMillis to) const {
  std::vector<TrueMillis> times;
  for (auto event = std::upper_bound(hour_.begin(), hour_.end(), from,
                                     [](TrueMillis at, const LiveEvent& e) { return at < e.at; });
       event != hour_.end() && event->at <= to; ++event) {
    times.push_back(event->at);
  }
  return times;
}

std::array<uint64_t, kRateMinutes> LiveWindow::PerMinute(TrueMillis now) const {
  std::array<uint64_t, kRateMinutes> minutes{};
  for (const LiveEvent& event : hour_) {
    const TrueMillis age = now - event.at;
    if (age >= kRateMinutes * kMinute) continue;
    const TrueMillis back = age < 0 ? 0 : age / kMinute;
    ++minutes[static_cast<size_t>(kRateMinutes - 1 - back)];
  }
  return minutes;
}

DayFollower::DayFollower(std::string folder) : folder_(std::move(folder)), diagnostics_(messages_) {}

TrueMillis DayFollower::TrueTimeOf(const EventLine& event) {
  return lineClock_.At(event.date, event.millis, newSince_, now_ + kClockSlack);
}

LiveEvent DayFollower::TakeEvent(const EventLine& event, TrueMillis at, bool again) {
  const LiveEvent live{at, event.date, event.millis, event.strength, again};
  window_.Add(live);
  if (onEvent_) onEvent_(live);
  return live;
}

void DayFollower::TakeTodayEvent(const EventLine& event, TrueMillis at) {
  const LiveEvent live = TakeEvent(event, at, againLeft_ > 0);
  if (againLeft_ > 0) --againLeft_;
  ++today_;
  if (onTodayEvent_) onTodayEvent_(live);
}

void DayFollower::ReadWholeDay(const Date& day) {
  const std::string path = folder_ + "/" + DayFileName(day);
  StartLines start(lineClock_, [this](const EventLine& e, TrueMillis at) { TakeEvent(e, at); });
  DayFileChecker checker(path, &day, diagnostics_,
                         [&](const EventLine& e) { start.Take(e, TrueTimeOf(e), diagnostics_.SkippedLines()); });
  int error = 0;
  std::string target;
  if (access(path.c_str(), F_OK) == 0 ? !ReadDayFile(path, checker, error) : MissingLinkTarget(path, target)) {
    diagnostics_.FileError(path, FileErrorText(path, error != 0 ? error : ENOENT));
  }
  // Read to its end, a line left open already said as a bad one.
  struct stat info {};
  const bool statted = stat(path.c_str(), &info) == 0;
  start.End(diagnostics_.SkippedLines(), false, statted ? ModifiedAt(info) : kNever, now_);
}

void DayFollower::Open(const Date& day) {
  day_ = day;
  path_ = folder_ + "/" + DayFileName(day);
  offset_ = 0;
  inode_ = 0;
  tail_.clear();
  today_ = 0;
  againLeft_ = 0;
  skippedAtOpen_ = diagnostics_.SkippedLines();
  fileSeen_ = false;
  unread_.clear();
  splitter_.Clear();
  // A file read anew from its start is read as the first time.
  if (day != clockDay_) {
    dayStartClock_ = lineClock_;
    clockDay_ = day;
  } else {
    lineClock_ = dayStartClock_;
  }
  lookedAt_ = newSince_ = kNever;
  checker_ = std::make_unique<DayFileChecker>(path_, &day_, diagnostics_, [this](const EventLine& e) {
    const TrueMillis at = TrueTimeOf(e);
    if (newSince_ == kNever) {
      start_.Take(e, at, diagnostics_.SkippedLines());
    } else {
      TakeTodayEvent(e, at);
    }
  });
  if (onOpen_) onOpen_();
}

bool DayFollower::ReadNew() {
  // Without waiting: a named pipe of that name must not stop the view.
  const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat info {};
  const bool statFailed = fd >= 0 && fstat(fd, &info) != 0;
  if (fd >= 0 && (statFailed || !S_ISREG(info.st_mode))) {
    const int why = statFailed ? errno : NotRegularFileError(info.st_mode);
    close(fd);
    SayUnread(path_ + ": " + ErrorText(why));
    fileSeen_ = false;
    lookedAt_ = now_;
    return false;
  }
  if (fd < 0) {
    const int error = errno;
    std::string target;
    // No file yet is the usual wait; a link to a missing one, no access or
    // a loop of links is said, as the logger may yet write it or the
    // access be given.
    if (error != ENOENT || MissingLinkTarget(path_, target)) {
      SayUnread(path_ + ": " + FileErrorText(path_, error));
    } else {
      unread_.clear();
    }
    // Deleted after it was read: its strikes are no longer the day's, and
    // a file made anew under its name is read from its start.
    if (fileSeen_ && error == ENOENT) {
      window_.DropDay(day_);
      forgotten_ += diagnostics_.SkippedLines() - skippedAtOpen_;
      Open(day_);
    }
    fileSeen_ = false;
    lookedAt_ = now_;
    return false;
  }
  const uint64_t before = today_;
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  if (fileSeen_ && (static_cast<uint64_t>(info.st_ino) != inode_ || size < offset_ || !SameTail(fd))) {
    // Replaced, cut back or written anew in place: read it anew, without
    // the events and bad lines taken from it.
    const Date day = day_;
    const uint64_t read = today_;
    window_.DropDay(day);
    forgotten_ += diagnostics_.SkippedLines() - skippedAtOpen_;
    diagnostics_.EndOfFile(path_);
    Open(day);
    againLeft_ = read;
  }
  fileSeen_ = true;
  unread_.clear();
  inode_ = static_cast<uint64_t>(info.st_ino);
  // What lies beyond the last look was written after it, give or take the
  // logger's clock and its write.
  newSince_ = lookedAt_ == kNever ? kNever : lookedAt_ - kClockSlack;
  lookedAt_ = now_;
  char buffer[1 << 16];
  while (offset_ < size) {
    const ssize_t got = pread(fd, buffer, sizeof buffer, static_cast<off_t>(offset_));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    offset_ += static_cast<uint64_t>(got);
    KeepTail(buffer, static_cast<size_t>(got));
    splitter_.Feed(buffer, static_cast<size_t>(got), [this](std::string_view line, bool tooLong) {
      checker_->Line(line, tooLong, &splitter_);
      return true;
    });
  }
  close(fd);
  if (newSince_ == kNever) start_.End(diagnostics_.SkippedLines(), splitter_.HasOpenLine(), ModifiedAt(info), now_);
  NoteMessages();
  return today_ != before;
}

void DayFollower::KeepTail(const char* data, size_t size) {
  if (size >= kTailBytes) {
    tail_.assign(data + size - kTailBytes, kTailBytes);
    return;
  }
  tail_.append(data, size);
  if (tail_.size() > kTailBytes) tail_.erase(0, tail_.size() - kTailBytes);
}

bool DayFollower::SameTail(int fd) const {
  // The last bytes read are still there: a file rewritten in place (not
  // renamed over) and grown past where the reading stood is no longer the
  // file read.
  if (tail_.empty()) return true;
  std::string now(tail_.size(), '\0');
  const ssize_t got = pread(fd, now.data(), now.size(), static_cast<off_t>(offset_ - tail_.size()));
  return got == static_cast<ssize_t>(now.size()) && now == tail_;
}

void DayFollower::SayUnread(const std::string& why) {
  unread_ = why;
  // Said once, not at every look at the file.
  if (why == unreadSaid_) return;
  unreadSaid_ = why;
  diagnostics_.Note(why);
  NoteMessages();
}

void DayFollower::NoteMessages() {
  const std::string all = messages_.str();
  if (all.size() == messagesSeen_) return;
  messagesSeen_ = all.size();
  const size_t end = all.find_last_not_of('\n');
  const size_t start = all.rfind('\n', end);
  lastMessage_ = all.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
  // The screen has room for the message only, not the program's name.
  if (lastMessage_.compare(0, kMessagePrefix.size(), kMessagePrefix) == 0) lastMessage_.erase(0, kMessagePrefix.size());
}

bool DayFollower::Update(TrueMillis now) {
  now_ = now;
  const Date today = LocalOf(now).date;
  bool changed = false;
  if (!started_) {
    started_ = true;
    ReadWholeDay(DateOfDayNumber(DayNumber(today) - 1));
    Open(today);
    changed = true;
  } else if (today != day_) {
    ReadNew();
    if (fileSeen_) checker_->End(splitter_);
    Open(today);
    changed = true;
  }
  changed = ReadNew() || changed;
  window_.Prune(now);
  return changed;
}

LiveReading ReadLive(const DayFollower& follower, TrueMillis now) {
  const LiveWindow& window = follower.Window();
  LiveReading reading;
  reading.now = now;
  reading.local = LocalOf(now);
  reading.today = follower.EventsToday();
  reading.lastMinute = window.CountSince(now, 1);
  reading.last10Minutes = window.CountSince(now, 10);
  reading.lastHour = window.CountSince(now, 60);
  reading.perMinute = window.PerMinute(now);
  reading.anyStrike = window.AnyEvent();
  if (reading.anyStrike) {
    reading.last = window.Last();
    // A strike stamped a little ahead of our clock is one just now.
    reading.sinceLast = std::max<TrueMillis>(now - reading.last.at, 0);
    reading.allClear = reading.sinceLast >= kAllClearMillis;
    reading.allClearIn = reading.allClear ? 0 : kAllClearMillis - reading.sinceLast;
  }
  return reading;
}

namespace {

// The alert's word at the right of the last-strike line.
std::string AlertText(const AlertMachine& alert, TrueMillis now) {
  switch (alert.State()) {
    case AlertState::Storm:
      return "STORM, all clear in " + SpanText(alert.AllClearIn(now) + 999).substr(2);
    case AlertState::AllClear:
      return "ALL CLEAR";
    case AlertState::Quiet:
      break;
  }
  return "quiet";
}

}  // namespace

std::vector<std::string> LiveScreen(const DayFollower& follower, TrueMillis now, const AlertMachine* alert) {
  const LiveWindow& window = follower.Window();
  const LiveReading reading = ReadLive(follower, now);
  std::vector<std::string> lines;
  PassMarks marks;
  const std::string clock = IsoDate(reading.local.date) + " " + ClockText(reading.local.millis) +
                            marks.Of(reading.local.date, reading.local.millis, now);
  const std::string title = follower.FileSeen() ? "stormstat: " : "stormstat: waiting for ";
  lines.push_back(Spread(title + FitLeft(follower.Path(), kScreenWidth - title.size() - clock.size() - 1), clock));
  lines.emplace_back();

  char counts[160];
  std::snprintf(counts, sizeof counts, "strikes  last minute %llu   last 10 minutes %llu   last hour %llu",
                static_cast<unsigned long long>(reading.lastMinute),
                static_cast<unsigned long long>(reading.last10Minutes),
                static_cast<unsigned long long>(reading.lastHour));
  lines.push_back(Spread(counts, "today " + std::to_string(reading.today)));
  lines.emplace_back();

  const std::array<uint64_t, kRateMinutes>& rate = reading.perMinute;
  const uint64_t top = std::max<uint64_t>(1, *std::max_element(rate.begin(), rate.end()));
  lines.push_back("strikes per minute over the last hour");
  for (int row = 0; row < kChartRows; ++row) {
    char label[16];
    std::snprintf(label, sizeof label, "%5s |", row == 0 ? std::to_string(top).c_str() : (row == kChartRows - 1 ? "0" : ""));
    std::string line = label;
    for (const uint64_t count : rate) {
      // Eighths of the chart's height, rounded up so that one strike shows.
      const uint64_t eighths = (count * kChartRows * 8 + top - 1) / top;
      const int64_t inRow = static_cast<int64_t>(eighths) - (kChartRows - 1 - row) * 8;
      line += kChartBlocks[std::clamp<int64_t>(inRow, 0, 8)];
    }
    lines.push_back(line);
  }
  // Labels under the minutes they name; the chart starts in column 8.
  std::string axis(kChartLeft + kRateMinutes + 2, ' ');
  for (const auto& [minute, label] : {std::pair{0, "-60 min"}, {15, "-45"}, {30, "-30"}, {45, "-15"}, {59, "now"}}) {
    axis.replace(kChartLeft + static_cast<size_t>(minute), std::string_view(label).size(), label);
  }
  lines.push_back(axis);
  lines.emplace_back();

  if (!reading.anyStrike) {
    lines.push_back(Spread("no strike since yesterday began", alert != nullptr ? AlertText(*alert, now) : "ALL CLEAR"));
  } else {
    const std::string left =
        "last strike " + ClockText(reading.last.millis) + marks.Of(reading.last.date, reading.last.millis, reading.last.at) +
        ", " + SpanText(reading.sinceLast) + " ago";
    const std::string right =
        alert != nullptr ? AlertText(*alert, now)
        : reading.allClear ? "ALL CLEAR"
                           : "all clear in " + SpanText(reading.allClearIn + 999).substr(2);
    lines.push_back(Spread(left, right));
  }
  lines.emplace_back();

  lines.push_back("last 10 strikes");
  const auto& recent = window.Recent();
  // Newest first, in two columns of five.
  for (int row = 0; row < kRecentEvents / 2; ++row) {
    std::string line;
    for (int column = 0; column < 2; ++column) {
      const size_t back = static_cast<size_t>(row + column * (kRecentEvents / 2));
      if (back >= recent.size()) break;
      const LiveEvent& event = recent[recent.size() - 1 - back];
      char cell[64];
      std::snprintf(cell, sizeof cell, "  %s%s %3d", IsoTimestamp(event.date, event.millis).c_str(),
                    marks.Of(event.date, event.millis, event.at, " "), event.strength);
      line += cell;
      line += std::string(kScreenWidth / 2 - std::string(cell).size(), ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  // What the mark means, in the gap under the strikes: the screen keeps its
  // rows.
  lines.push_back(marks.any ? SecondPassNote(marks.date) : "");
  // Why today's file reads nothing, or the newest bad line (its end is the
  // telling part) and how many.
  const uint64_t skipped = follower.SkippedLines();
  lines.push_back(!follower.Unread().empty() ? FitLeft(follower.Unread(), kScreenWidth)
                  : skipped > 0              ? FitLeft(follower.LastMessage(), kScreenWidth)
                                             : "");
  lines.push_back(skipped == 0 ? "q quit"
                               : Spread("q quit", std::to_string(skipped) + (skipped == 1 ? " bad line" : " bad lines") +
                                                      " skipped"));
  return lines;
}

}  // namespace stormstat
