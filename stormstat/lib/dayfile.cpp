#include "stormstat/lib/dayfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

namespace stormstat {
namespace {

constexpr size_t kReadSize = 1 << 16;

// Opened without waiting (a named pipe's open would wait for a writer),
// and only when it is a regular file: -1 with `error` set otherwise.
int OpenDayFile(const std::string& path, int& error) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  struct stat info {};
  const bool statFailed = fstat(fd, &info) != 0;
  if (statFailed || !S_ISREG(info.st_mode)) {
    error = statFailed ? errno : NotRegularFileError(info.st_mode);
    close(fd);
    return -1;
  }
  return fd;
}

// Standard input is read once, whole: its date is peeked before it is
// read as a day, and a pipe cannot be read twice.
bool ReadStandardInput(const std::string*& text, int& error) {
  static std::string input;
  static bool read = false;
  static int readError = 0;
  if (!read) {
    read = true;
    std::vector<char> buffer(kReadSize);
    for (;;) {
      const ssize_t got = ::read(STDIN_FILENO, buffer.data(), buffer.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) readError = errno;
      if (got <= 0) break;
      input.append(buffer.data(), static_cast<size_t>(got));
    }
  }
  text = &input;
  error = readError;
  return readError == 0;
}

// A block through `splitter`; with `checker`, the runs of the logger's
// event lines taken by it straight from the block, the other lines one by
// one through the splitter. False when onLine asked to stop.
bool FeedBlock(const char* data, size_t size, LineSplitter& splitter, const LineSplitter::LineFunction& onLine,
               DayFileChecker* checker) {
  if (checker == nullptr) return splitter.Feed(data, size, onLine);
  const char* const end = data + size;
  while (data < end) {
    if (!splitter.HasOpenLine()) {
      data += checker->TakeEventLines(data, static_cast<size_t>(end - data));
      if (data == end) break;
    }
    const void* lf = std::memchr(data, '\n', static_cast<size_t>(end - data));
    const size_t piece = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) + 1 - data)
                                       : static_cast<size_t>(end - data);
    if (!splitter.Feed(data, piece, onLine)) return false;
    data += piece;
  }
  return true;
}

// Reads `path` in large blocks through `splitter`; false with errno set
// when it cannot be opened or read.
bool ReadThrough(const std::string& path, LineSplitter& splitter, const LineSplitter::LineFunction& onLine,
                 int& error, DayFileChecker* checker = nullptr) {
  if (path == kStandardInputPath) {
    const std::string* text = nullptr;
    if (!ReadStandardInput(text, error)) return false;
    if (!text->empty()) FeedBlock(text->data(), text->size(), splitter, onLine, checker);
    return true;
  }
  const int fd = OpenDayFile(path, error);
  if (fd < 0) return false;
  // Not zeroed: a thread would fault in the whole block before its first
  // read, where the kernel fills only what the file holds.
  static thread_local const std::unique_ptr<char[]> buffer(new char[kReadSize]);
  for (;;) {
    const ssize_t got = read(fd, buffer.get(), kReadSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      close(fd);
      return false;
    }
    if (got == 0 || !FeedBlock(buffer.get(), static_cast<size_t>(got), splitter, onLine, checker)) break;
  }
  close(fd);
  return true;
}

}  // namespace

bool LineSplitter::Deliver(std::string_view line, size_t junk, std::string_view whole, bool wholeTooLong,
                           const LineFunction& onLine) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!whole.empty() && whole.back() == '\r') whole.remove_suffix(1);
  junkBefore_ = junk;
  whole_ = whole.substr(0, kMaxLineLength);
  wholeTooLong_ = wholeTooLong || whole.size() > kMaxLineLength;
  const bool tooLong = line.size() > kMaxLineLength;
  const bool more = onLine(tooLong ? line.substr(0, kMaxLineLength) : line, tooLong);
  junkBefore_ = 0;
  whole_ = {};
  return more;
}

namespace {

// The part of a line after its last NUL, when there is text there: what
// the logger wrote after a crash's NULs.
bool AfterLastNul(std::string_view line, std::string_view& after) {
  const void* nul = memrchr(line.data(), '\0', line.size());
  if (nul == nullptr) return false;
  after = line.substr(static_cast<size_t>(static_cast<const char*>(nul) - line.data()) + 1);
  return !after.empty() && after != "\r";
}

}  // namespace

void LineSplitter::Keep(const char* data, size_t size) {
  const size_t room = kMaxLineLength + 1 > partial_.size() ? kMaxLineLength + 1 - partial_.size() : 0;
  partial_.append(data, size < room ? size : room);
  if (size > room) tooLong_ = true;
  const char* rest = data;
  const char* const end = data + size;
  if (const void* nul = memrchr(data, '\0', size)) {
    rest = static_cast<const char*>(nul) + 1;
    junk_ = lineBytes_ + static_cast<size_t>(rest - data);
    afterNul_.clear();
  }
  if (junk_ > 0) {
    // Room for a CR and one byte more than a line may hold: a line too long.
    const size_t space = kMaxLineLength + 2 > afterNul_.size() ? kMaxLineLength + 2 - afterNul_.size() : 0;
    const size_t restSize = static_cast<size_t>(end - rest);
    afterNul_.append(rest, restSize < space ? restSize : space);
  }
  lineBytes_ += size;
}

bool LineSplitter::Feed(const char* data, size_t size, const LineFunction& onLine) {
  const char* end = data + size;
  // Nearly every block has no NUL: then no line needs looking into for one.
  const bool anyNul = std::memchr(data, '\0', size) != nullptr;
  while (data < end) {
    const char* lf = static_cast<const char*>(std::memchr(data, '\n', static_cast<size_t>(end - data)));
    const size_t piece = static_cast<size_t>((lf != nullptr ? lf : end) - data);
    if (!open_ && lf != nullptr && piece <= kMaxLineLength + 1) {
      // The usual case: a whole line inside the block, no copy.
      const std::string_view line(data, piece);
      data = lf + 1;
      std::string_view after;
      bool more;
      if (!anyNul) {
        // No junk to tell of: the line alone, its CR taken off.
        std::string_view plain = line;
        if (!plain.empty() && plain.back() == '\r') plain.remove_suffix(1);
        const bool tooLong = plain.size() > kMaxLineLength;
        more = onLine(tooLong ? plain.substr(0, kMaxLineLength) : plain, tooLong);
      } else {
        more = AfterLastNul(line, after) ? Deliver(after, piece - after.size(), line, false, onLine)
                                         : Deliver(line, 0, line, false, onLine);
      }
      if (!more) return false;
      continue;
    }
    Keep(data, piece);
    open_ = true;
    if (lf == nullptr) return true;
    data = lf + 1;
    bool more;
    if (junk_ > 0 && !afterNul_.empty() && afterNul_ != "\r") {
      more = Deliver(afterNul_, junk_, partial_, tooLong_, onLine);
    } else {
      std::string_view line = partial_;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.size() > kMaxLineLength) {
        line = line.substr(0, kMaxLineLength);
        tooLong_ = true;
      }
      const bool tooLong = tooLong_;
      more = onLine(line, tooLong);
    }
    Clear();
    if (!more) return false;
  }
  return true;
}

void LineSplitter::Clear() {
  partial_.clear();
  afterNul_.clear();
  open_ = false;
  tooLong_ = false;
  lineBytes_ = 0;
  junk_ = 0;
}

void Diagnostics::BadLine(const std::string& path, uint64_t line, const std::string& what) {
  ++skipped_;
  if (++inThisFile_ <= shownPerFile_) out_ << kMessagePrefix << path << ':' << line << ": " << what << '\n';
}

void Diagnostics::EndOfFile(const std::string& path) {
  if (inThisFile_ > shownPerFile_) {
    out_ << kMessagePrefix << path << ": " << (inThisFile_ - shownPerFile_) << " more bad lines not shown\n";
  }
  inThisFile_ = 0;
}

void Diagnostics::FileError(const std::string& path, const std::string& what) {
  ++fileErrors_;
  out_ << kMessagePrefix << path << ": " << what << '\n';
}

void Diagnostics::Note(const std::string& what) { out_ << kMessagePrefix << what << '\n'; }

void Diagnostics::Absorb(const Diagnostics& part, const std::string& text) {
  out_ << text;
  skipped_ += part.skipped_;
  fileErrors_ += part.fileErrors_;
  missing_ += part.missing_;
}

void Diagnostics::Missing(const std::string& what) {
  ++missing_;
  Note(what);
}

DayFileChecker::DayFileChecker(std::string path, const Date* fileDate, Diagnostics& diagnostics,
                               EventFunction onEvent)
    : path_(std::move(path)), diagnostics_(diagnostics), onEvent_(std::move(onEvent)) {
  SetDate(fileDate);
}

DayFileChecker::DayFileChecker(std::string path, const Date* fileDate, Diagnostics& diagnostics,
                               EventsFunction onEvents)
    : path_(std::move(path)), diagnostics_(diagnostics), onEvents_(std::move(onEvents)) {
  SetDate(fileDate);
}

void DayFileChecker::SetDate(const Date* fileDate) {
  if (fileDate != nullptr) {
    date_ = *fileDate;
    hasDate_ = true;
    dateText_ = SlashDate(date_);
  }
}

void DayFileChecker::Hand(const EventLine* events, size_t count) {
  if (count == 0) return;
  events_ += count;
  if (onEvents_) {
    onEvents_(events, count);
  } else {
    for (size_t i = 0; i < count; ++i) onEvent_(events[i]);
  }
}

size_t DayFileChecker::TakeEventLines(const char* data, size_t size) {
  if (!hasDate_ || lineNumber_ == 0) return 0;
  // A run is handed on in batches small enough to stay in the cache.
  constexpr size_t kBatch = 256;
  static thread_local EventLine batch[kBatch];
  size_t at = 0;
  for (;;) {
    size_t taken = 0;
    const size_t count = ParseEventsOfDate(data + at, size - at, dateText_, date_, batch, kBatch, taken);
    at += taken;
    lineNumber_ += count;
    Hand(batch, count);
    if (count < kBatch) return at;
  }
}

void DayFileChecker::Line(std::string_view line, bool tooLong, const LineSplitter* splitter) {
  // Nearly every line: an event of the file's date as the logger writes it.
  if (hasDate_ && lineNumber_ > 0 && !tooLong && (splitter == nullptr || splitter->JunkBefore() == 0)) {
    EventLine event;
    if (ParseEventOfDate(line, dateText_, event.millis, event.strength)) {
      event.date = date_;
      ++lineNumber_;
      Hand(&event, 1);
      return;
    }
  }
  ++lineNumber_;
  if (splitter != nullptr && splitter->JunkBefore() > 0) {
    EventLine event;
    std::string_view rest = line;
    while (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    if (tooLong || ParseLine(rest, event) == LineKind::Bad) {
      // No line after the NULs either: junk, as it stands.
      Check(splitter->WholeLine(), splitter->WholeTooLong());
      return;
    }
    if (junkRuns_++ == 0) firstJunkLine_ = lineNumber_;
  }
  Check(line, tooLong);
}

void DayFileChecker::Check(std::string_view line, bool tooLong) {
  // A file converted to CR LF twice; a byte order mark an editor put in.
  if (!line.empty() && line.back() == '\r') {
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++extraCrLines_;
  }
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (lineNumber_ == 1 && line.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    line.remove_prefix(kByteOrderMark.size());
    byteOrderMark_ = true;
  }
  if (tooLong) {
    if (CheckCharacters(line, &why_)) why_ = "line too long (over " + std::to_string(kMaxLineLength) + " characters)";
    diagnostics_.BadLine(path_, lineNumber_, why_);
    return;
  }
  EventLine event;
  switch (ParseLine(line, event, &why_)) {
    case LineKind::Header:
      if (lineNumber_ == 1) header_ = true;
      if (lineNumber_ != 1) diagnostics_.BadLine(path_, lineNumber_, "header line in the middle of the file");
      return;
    case LineKind::Bad:
      diagnostics_.BadLine(path_, lineNumber_, why_);
      return;
    case LineKind::Event:
      break;
  }
  if (!hasDate_) {
    date_ = event.date;
    hasDate_ = true;
    dateText_ = SlashDate(date_);
  } else if (event.date != date_) {
    diagnostics_.BadLine(path_, lineNumber_,
                         "date " + SlashDate(event.date) + " is not the file's date " + SlashDate(date_));
    return;
  }
  Hand(&event, 1);
}

void DayFileChecker::End(const LineSplitter& splitter) {
  if (lineNumber_ == 0 && !splitter.HasOpenLine()) {
    diagnostics_.Note(path_ + ": empty file (0 bytes): no header, no events");
    diagnostics_.EndOfFile(path_);
    return;
  }
  if (!header_) diagnostics_.Note(path_ + ": no header line: read as events only");
  if (splitter.HasOpenLine()) {
    ++lineNumber_;
    diagnostics_.BadLine(path_, lineNumber_, "last line has no line end (cut off?)");
  }
  std::string tolerated;
  const auto add = [&tolerated](const std::string& what) { tolerated += (tolerated.empty() ? "" : "; ") + what; };
  if (byteOrderMark_) add("a UTF-8 byte order mark before the header");
  if (extraCrLines_ > 0) {
    add(std::to_string(extraCrLines_) + (extraCrLines_ == 1 ? " line" : " lines") + " ending in CR CR LF");
  }
  if (junkRuns_ > 0) {
    add(std::to_string(junkRuns_) + (junkRuns_ == 1 ? " run" : " runs") + " of NULs (a crash?) before line " +
        std::to_string(firstJunkLine_) + (junkRuns_ == 1 ? "" : " and later ones"));
  }
  if (!tolerated.empty()) diagnostics_.Note(path_ + ": read in spite of " + tolerated);
  diagnostics_.EndOfFile(path_);
}

int NotRegularFileError(unsigned mode) {
  if (S_ISDIR(mode)) return EISDIR;
  // A socket never gets this far: opening one fails (ENXIO).
  return S_ISFIFO(mode) ? kNamedPipe : kDeviceFile;
}

bool ReadDayFile(const std::string& path, DayFileChecker& checker, int& error) {
  LineSplitter splitter;
  const bool read = ReadThrough(
      path, splitter,
      [&checker, &splitter](std::string_view line, bool tooLong) {
        checker.Line(line, tooLong, &splitter);
        return true;
      },
      error, &checker);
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
        return !found;
      },
      error);
  return read && found;
}

}  // namespace stormstat
