/*
 * Tells from the end of the run log whether the logger is running. ReadLoggerStatus loads the last
 * few kilobytes of the file, and StatusOfRunLog walks them backwards line by line until
 * ParseRunStamp accepts a stamp and a known word follows it. Whatever cannot be opened or read
 * ends as the Unknown state, not as an error.
 */
#include "stormstat/serve/runlog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace stormstat::serve {
namespace {

// The end of the file holds the last records; a line is well under this.
constexpr off_t kTailBytes = 4096;

// Takes exactly `count` digits, so signs, blanks and short text fail. `value` may hold a partial
// number after a failure.
bool Digits(std::string_view text, size_t at, size_t count, int& value) {
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

bool ParseRunStamp(std::string_view text, TrueMillis& at) {
  // 2026-12-25T19:03:47+01:00
  if (text.size() != 25 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || (text[19] != '+' && text[19] != '-') || text[22] != ':') {
    return false;
  }
  int year, month, day, hour, minute, second, offsetHours, offsetMinutes;
  if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day) ||
      !Digits(text, 11, 2, hour) || !Digits(text, 14, 2, minute) || !Digits(text, 17, 2, second) ||
      !Digits(text, 20, 2, offsetHours) || !Digits(text, 23, 2, offsetMinutes)) {
    return false;
  }
  const Date date{year, month, day};
  if (!IsValidDate(date) || hour > 23 || minute > 59 || second > 59 || offsetHours > 23 || offsetMinutes > 59) {
    return false;
  }
  const int64_t offset = (text[19] == '-' ? -1 : 1) * (offsetHours * 3600 + offsetMinutes * 60);
  // The offset is subtracted to reach UTC: 19:03:47+01:00 is 68627 - 3600 = 65027 seconds into the
  // day, 18:03:47. `at` is left alone when parsing fails.
  at = (int64_t{DayNumber(date)} * 86'400 + (hour * 60 + minute) * 60 + second - offset) * 1000;
  return true;
}

LoggerStatus StatusOfRunLog(std::string_view runLog, TrueMillis now) {
  // The last line that reads as a record; words the reader does not know
  // are tolerated (later additions) and passed over.
  size_t end = runLog.size();
  while (end > 0) {
    const size_t start = runLog.rfind('\n', end - 1);
    const size_t from = start == std::string_view::npos ? 0 : start + 1;
    const std::string_view line = runLog.substr(from, end - from);
    // Moved on before any `continue`, so every pass gets nearer the start. A final newline just
    // yields one empty line, which is skipped.
    end = start == std::string_view::npos ? 0 : start;
    const size_t space = line.find(' ');
    TrueMillis at = 0;
    if (space == std::string_view::npos || !ParseRunStamp(line.substr(0, space), at)) continue;
    const std::string_view rest = line.substr(space + 1);
    const std::string_view word = rest.substr(0, rest.find(' '));
    if (word == "end") return {LoggerState::Down, at};
    if (word == "start" || word == "running") {
      // A record from 12:00 still counts as running at 13:05:00 and as down after that; `since` is
      // the record's own time in both cases.
      if (now - at > kRunningOverdue) return {LoggerState::Down, at};
      return {LoggerState::Running, at};
    }
  }
  return {};
}

LoggerStatus ReadLoggerStatus(const std::string& folder, TrueMillis now) {
  const int fd = open((folder + "/" + kRunLogName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat info {};
  std::string tail;
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    // A file of 10000 bytes is read from 5904 on; one of up to 4096 bytes is read whole.
    const off_t from = std::max<off_t>(0, info.st_size - kTailBytes);
    tail.resize(static_cast<size_t>(info.st_size - from));
    const ssize_t got = pread(fd, tail.data(), tail.size(), from);
    // Cut to what was really read, so that a failed or short read leaves no zero bytes to parse.
    tail.resize(got > 0 ? static_cast<size_t>(got) : 0);
    // A first line cut by the tail's start is no record.
    if (from > 0) tail.erase(0, std::min(tail.size(), tail.find('\n') + 1));
  }
  close(fd);
  return StatusOfRunLog(tail, now);
}

}  // namespace stormstat::serve
