/*
 * Turns the logger's run logs into spans of true time and answers from them which hours and days
 * were logged. ReadRunLogs reads each folder's log into one list of runs, then extends the latest
 * one if the logger seems still at work. The queries by hour and day rest on that list, which
 * every read leaves sorted by start, as the overlap test relies on that order. Times are
 * milliseconds independent of local time; local days come in only when a question is asked.
 */
#include "stormstat/lib/runlog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "stormstat/lib/sources.h"

namespace stormstat {
namespace {

// Takes digits alone, so a sign or a space fails, as does text that ends too soon. On false,
// `value` may hold the digits read so far.
bool Digits(std::string_view text, size_t at, size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

bool ParseIsoWithOffset(std::string_view text, TrueMillis& at) {
  // YYYY-MM-DDThh:mm:ss+hh:mm, or Z for UTC.
  Date date;
  int hour = 0, minute = 0, second = 0, offsetHours = 0, offsetMinutes = 0;
  // 20 characters is the shortest form, 19 of date and time and a Z, so the fixed positions below
  // are all within the text.
  if (text.size() < 20 || !Digits(text, 0, 4, date.year) || text[4] != '-' || !Digits(text, 5, 2, date.month) ||
      text[7] != '-' || !Digits(text, 8, 2, date.day) || text[10] != 'T' || !Digits(text, 11, 2, hour) ||
      text[13] != ':' || !Digits(text, 14, 2, minute) || text[16] != ':' || !Digits(text, 17, 2, second)) {
    return false;
  }
  if (!IsValidDate(date) || hour > 23 || minute > 59 || second > 59) return false;
  int sign = 0;
  if (text.size() == 20 && text[19] == 'Z') {
    sign = 1;
  } else if (text.size() == 25 && (text[19] == '+' || text[19] == '-') && Digits(text, 20, 2, offsetHours) &&
             text[22] == ':' && Digits(text, 23, 2, offsetMinutes) && offsetHours <= 23 && offsetMinutes <= 59) {
    sign = text[19] == '+' ? 1 : -1;
  } else {
    return false;
  }
  // Widened to 64 bits before multiplying: the seconds since a distant day can exceed 32 bits.
  const int64_t local = int64_t{DayNumber(date)} * 86'400 + (hour * 60 + minute) * 60 + second;
  // Local time is ahead of UTC under a plus offset, so the offset is taken off: 19:03:47+01:00 is
  // 68627 - 3600 = 65027 seconds into the day, 18:03:47 UTC. With Z both offsets are still 0.
  at = (local - sign * (offsetHours * 60 + offsetMinutes) * 60) * 1000;
  return true;
}

void RunLog::ReadFolder(const std::string& folder, Diagnostics& diagnostics) {
  const std::string path = (folder.empty() || folder.back() == '/' ? folder : folder + "/") + kRunLogName;
  // Without O_NONBLOCK, opening a named pipe would wait for a writer; this way it opens at once
  // and the check of its type below refuses it.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // None is the usual case; a link to one that is missing is not.
    const int error = errno;
    std::string target;
    if ((error != ENOENT && error != ENOTDIR) || (error == ENOENT && MissingLinkTarget(path, target))) {
      diagnostics.FileError(path, FileErrorText(path, error));
    }
    return;
  }
  struct stat info {};
  const bool statFailed = fstat(fd, &info) != 0;
  if (statFailed || !S_ISREG(info.st_mode)) {
    // Taken before close, which may change errno.
    const int why = statFailed ? errno : NotRegularFileError(info.st_mode);
    close(fd);
    diagnostics.FileError(path, ErrorText(why));
    return;
  }
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  present_ = true;

  // Gathered per file, with its own `open`, so that a line in one folder's log never continues a
  // run from another's.
  std::vector<LoggerRun> runs;
  bool open = false;
  uint64_t number = 0;
  std::istringstream lines(bytes);
  std::string line;
  while (std::getline(lines, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::istringstream fields(line);
    std::string stamp, word;
    fields >> stamp >> word;
    TrueMillis at = 0;
    if (!ParseIsoWithOffset(stamp, at) || word.empty()) {
      diagnostics.BadLine(path, number, "no time with its UTC offset and a word");
      continue;
    }
    if (word == "start") {
      // A start while a run is open: the open one crashed at its last line.
      runs.push_back({at, at, false});
      open = true;
    } else if (word == "running" || word == "missed" || word == "end") {
      // A missed strike's record is written by a running logger too.
      if (!open) {
        // Its start was lost (a log cut short): the run is known from here.
        runs.push_back({at, at, false});
        open = true;
      }
      // The later of the two, so a line stamped earlier (a clock set back) does not shorten the
      // run.
      runs.back().to = std::max(runs.back().to, at);
      if (word == "end") {
        runs.back().ended = true;
        open = false;
      }
    }
    // Other words: later additions, tolerated.
  }
  diagnostics.EndOfFile(path);
  runs_.insert(runs_.end(), runs.begin(), runs.end());
  // Sorted anew after each folder, as runs of several folders may interleave.
  std::sort(runs_.begin(), runs_.end(), [](const LoggerRun& a, const LoggerRun& b) { return a.from < b.from; });
}

void RunLog::TakeOpenRunTo(TrueMillis now) {
  // The logger writes a line an hour; a few minutes more for a slow pass.
  constexpr TrueMillis kStillRunning = 65 * 60'000;
  if (runs_.empty()) return;
  // The latest by its end, not the last in the list: a run that started earlier may have ended
  // later.
  LoggerRun& last = *std::max_element(runs_.begin(), runs_.end(),
                                      [](const LoggerRun& a, const LoggerRun& b) { return a.to < b.to; });
  // With a last line at 18:00, a `now` of 18:40 moves the end to 18:40, while 19:10 is 70 minutes
  // on and leaves it. Only `to` changes, so the order by start holds.
  if (!last.ended && last.to <= now && now - last.to <= kStillRunning) last.to = now;
}

RunLog ReadRunLogs(const std::vector<std::string>& folders, Diagnostics& diagnostics, TrueMillis now) {
  RunLog log;
  for (const std::string& folder : folders) log.ReadFolder(folder, diagnostics);
  log.TakeOpenRunTo(now);
  return log;
}

bool RunLog::Overlaps(TrueMillis from, TrueMillis to) const {
  for (const LoggerRun& run : runs_) {
    // Later runs start later still, so none can overlap. Both spans exclude their end: a run up to
    // 10:00 does not touch the hour from 10:00.
    if (run.from >= to) break;
    if (run.to > from) return true;
  }
  return false;
}

std::array<bool, 24> RunLog::RecordedHours(const Date& date) const {
  std::array<bool, 24> hours{};
  for (uint32_t h = 0; h < 24; ++h) {
    // Each hour is converted by itself, not counted on from midnight, since a change of summer
    // time shifts the hours after it.
    const TrueMillis from = TrueOfLocal(date, h * 3'600'000u, INT64_MIN);
    hours[h] = Overlaps(from, from + 3'600'000);
  }
  return hours;
}

DayCoverage RunLog::CoverageOf(const Date& date) const {
  const std::array<bool, 24> hours = RecordedHours(date);
  const auto recorded = std::count(hours.begin(), hours.end(), true);
  // An hour touched only in part counts whole, so a day with a short gap within an hour is still
  // Recorded.
  return recorded == 24 ? DayCoverage::Recorded : recorded == 0 ? DayCoverage::NotRecorded : DayCoverage::Partly;
}

std::vector<int32_t> RunLog::DaysInRuns(int32_t first, int32_t last) const {
  std::vector<int32_t> days;
  for (const LoggerRun& run : runs_) {
    // A run's local days, and one more each side for the hours a change
    // of summer time moves.
    const int32_t from = std::max(first, DayNumber(LocalOf(run.from).date) - 1);
    const int32_t to = std::min(last, DayNumber(LocalOf(run.to).date) + 1);
    for (int32_t day = from; day <= to; ++day) days.push_back(day);
  }
  // Neighbouring runs give the same days twice: runs on days 100 and 101 give 99 to 101 and 100 to
  // 102, which become 99 to 102. With the day added each side, the list can hold days that no run
  // touches.
  std::sort(days.begin(), days.end());
  days.erase(std::unique(days.begin(), days.end()), days.end());
  return days;
}

std::string HoursText(const std::array<bool, 24>& hours) {
  std::string text;
  for (int h = 0; h < 24;) {
    if (!hours[static_cast<size_t>(h)]) {
      ++h;
      continue;
    }
    int end = h;
    while (end + 1 < 24 && hours[static_cast<size_t>(end + 1)]) ++end;
    char range[16];
    // The end is the hour after the last one recorded, so a stretch through hour 23 ends in 24. No
    // hours at all give an empty text.
    std::snprintf(range, sizeof range, "%s%02d-%02d", text.empty() ? "" : ",", h, end + 1);
    text += range;
    h = end + 1;
  }
  return text;
}

}  // namespace stormstat
