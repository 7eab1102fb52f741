/*
 * Cuts day files into lines, checks them and passes the good events on. ReadThrough feeds blocks
 * to a LineSplitter, whose callback hands complete lines to DayFileChecker::Line; that sends
 * faults to Diagnostics and events of the file's date to onEvent_. End must follow the last block,
 * since an unfinished last line shows only then. A callback that returns false stops the reading
 * early, as PeekFirstDate does.
 */
#include "stormstat/dayfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <vector>

namespace stormstat {
namespace {

constexpr size_t kReadSize = 1 << 20;

// Reads `path` in large blocks through `splitter`; false with errno set
// when it cannot be opened or read.
bool ReadThrough(const std::string& path, LineSplitter& splitter, const LineSplitter::LineFunction& onLine,
                 int& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return false;
  }
  // Kept per thread between calls to save the allocation. A line callback must not start another
  // ReadThrough on the same thread: it would overwrite the block still being split.
  static thread_local std::vector<char> buffer(kReadSize);
  for (;;) {
    const ssize_t got = read(fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      close(fd);
      return false;
    }
    // An early stop by the callback counts as success, like the end of the file.
    if (got == 0 || !splitter.Feed(buffer.data(), static_cast<size_t>(got), onLine)) break;
  }
  close(fd);
  return true;
}

}  // namespace

bool LineSplitter::Deliver(std::string_view line, const LineFunction& onLine) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > kMaxLineLength) return onLine(line.substr(0, kMaxLineLength), true);
  return onLine(line, false);
}

bool LineSplitter::Feed(const char* data, size_t size, const LineFunction& onLine) {
  const char* end = data + size;
  while (data < end) {
    const char* lf = static_cast<const char*>(std::memchr(data, '\n', static_cast<size_t>(end - data)));
    const size_t piece = static_cast<size_t>((lf != nullptr ? lf : end) - data);
    // The extra byte leaves room for a CR before the LF. Longer lines take the path below, which
    // cuts them and marks them too long.
    if (!open_ && lf != nullptr && piece <= kMaxLineLength + 1) {
      // The usual case: a whole line inside the block, no copy.
      data = lf + 1;
      if (!Deliver(std::string_view(data - 1 - piece, piece), onLine)) return false;
      continue;
    }
    // Holds at most kMaxLineLength + 1 bytes, however long the line grows. Once that many are
    // kept, room is 0 and one more byte sets tooLong_.
    const size_t room = kMaxLineLength + 1 > partial_.size() ? kMaxLineLength + 1 - partial_.size() : 0;
    partial_.append(data, piece < room ? piece : room);
    if (piece > room) tooLong_ = true;
    open_ = true;
    // The block ended inside a line: the kept part waits for the next Feed, and open_ keeps that
    // one off the direct path.
    if (lf == nullptr) return true;
    data = lf + 1;
    std::string_view line = partial_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxLineLength) {
      line = line.substr(0, kMaxLineLength);
      tooLong_ = true;
    }
    const bool tooLong = tooLong_;
    const bool more = onLine(line, tooLong);
    // Comes after the callback, because line is a view into partial_.
    Clear();
    if (!more) return false;
  }
  return true;
}

void LineSplitter::Clear() {
  partial_.clear();
  open_ = false;
  tooLong_ = false;
}

void Diagnostics::BadLine(const std::string& path, uint64_t line, const std::string& what) {
  ++skipped_;
  // Lines past the limit are still counted, which gives EndOfFile its number: with a limit of 5, 8
  // bad lines print 5 messages and "3 more".
  if (++inThisFile_ <= shownPerFile_) out_ << path << ':' << line << ": " << what << '\n';
}

void Diagnostics::EndOfFile(const std::string& path) {
  if (inThisFile_ > shownPerFile_) {
    out_ << path << ": " << (inThisFile_ - shownPerFile_) << " more bad lines not shown\n";
  }
  inThisFile_ = 0;
}

void Diagnostics::FileError(const std::string& path, const std::string& what) {
  ++fileErrors_;
  out_ << "stormstat: " << path << ": " << what << '\n';
}

void Diagnostics::Note(const std::string& what) { out_ << "stormstat: " << what << '\n'; }

DayFileChecker::DayFileChecker(std::string path, const Date* fileDate, Diagnostics& diagnostics,
                               EventFunction onEvent)
    : path_(std::move(path)), diagnostics_(diagnostics), onEvent_(std::move(onEvent)) {
  if (fileDate != nullptr) {
    date_ = *fileDate;
    hasDate_ = true;
  }
}

void DayFileChecker::Line(std::string_view line, bool tooLong) {
  ++lineNumber_;
  if (tooLong) {
    // A bad character found in the kept part is reported in preference to the length.
    if (CheckCharacters(line, &why_)) why_ = "line too long (over " + std::to_string(kMaxLineLength) + " characters)";
    diagnostics_.BadLine(path_, lineNumber_, why_);
    return;
  }
  EventLine event;
  switch (ParseLine(line, event, &why_)) {
    case LineKind::Header:
      if (lineNumber_ != 1) diagnostics_.BadLine(path_, lineNumber_, "header line in the middle of the file");
      return;
    case LineKind::Bad:
      diagnostics_.BadLine(path_, lineNumber_, why_);
      return;
    case LineKind::Event:
      break;
  }
  // Without a date from the caller, the first event sets the date that later ones must match.
  if (!hasDate_) {
    date_ = event.date;
    hasDate_ = true;
  } else if (event.date != date_) {
    diagnostics_.BadLine(path_, lineNumber_,
                         "date " + SlashDate(event.date) + " is not the file's date " + SlashDate(date_));
    return;
  }
  ++events_;
  onEvent_(event);
}

void DayFileChecker::End(const LineSplitter& splitter) {
  // The splitter never delivered this line, so it is counted here. It is reported as bad even if
  // its text would parse: a cut-off strength could still look like a number.
  if (splitter.HasOpenLine()) {
    ++lineNumber_;
    diagnostics_.BadLine(path_, lineNumber_, "last line has no line end (cut off?)");
  }
  diagnostics_.EndOfFile(path_);
}

bool ReadDayFile(const std::string& path, DayFileChecker& checker, int& error) {
  LineSplitter splitter;
  const bool read = ReadThrough(
      path, splitter,
      [&checker](std::string_view line, bool tooLong) {
        checker.Line(line, tooLong);
        return true;
      },
      error);
  if (read) checker.End(splitter);
  return read;
}

bool PeekFirstDate(const std::string& path, Date& date, int& error) {
  bool found = false;
  LineSplitter splitter;
  error = 0;
  const bool read = ReadThrough(
      path, splitter,
      [&](std::string_view line, bool tooLong) {
        EventLine event;
        if (!tooLong && ParseLine(line, event) == LineKind::Event) {
          date = event.date;
          found = true;
        }
        // Ends the reading at the first event, so a long file is not read through.
        return !found;
      },
      error);
  // False with error still 0 means the file was readable but held no event.
  return read && found;
}

}  // namespace stormstat
