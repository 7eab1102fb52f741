// Reading day files: bytes split into lines, each line checked, the bad ones
// reported as FILE:LINE: what is wrong, the events handed on one by one. No
// event is kept here, so a file of any length reads in constant memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "stormstat/lib/dayline.h"

namespace stormstat {

// Lines longer than this are junk to a reader of event lines; only their
// start is kept.
constexpr size_t kMaxLineLength = 1024;

// Splits bytes into lines at LF and takes off a CR before it, so files
// passed through a Unix tool read the same. A line still open at the end of
// the bytes waits for the next Feed. A crash leaves a run of NULs where the
// logger then goes on writing: a line whose NULs have a line after them is
// handed on as that line, JunkBefore() saying how many bytes went.
class LineSplitter {
 public:
  // onLine(line, tooLong): false stops the feed.
  using LineFunction = std::function<bool(std::string_view line, bool tooLong)>;

  // False when onLine asked to stop.
  bool Feed(const char* data, size_t size, const LineFunction& onLine);
  bool HasOpenLine() const { return open_; }
  // During onLine: the bytes up to the line's last NUL, taken off its front,
  // and the line as it was (cut to a line's length), for when what follows
  // the NULs is no line either.
  size_t JunkBefore() const { return junkBefore_; }
  std::string_view WholeLine() const { return whole_; }
  bool WholeTooLong() const { return wholeTooLong_; }
  std::string_view OpenLine() const { return partial_; }
  void Clear();

 private:
  bool Deliver(std::string_view line, size_t junk, std::string_view whole, bool wholeTooLong,
               const LineFunction& onLine);
  void Keep(const char* data, size_t size);

  std::string partial_;
  bool open_ = false;
  bool tooLong_ = false;
  // Of the open line: the bytes after its last NUL (as many as a line can
  // hold), and how many came before.
  std::string afterNul_;
  size_t lineBytes_ = 0;
  size_t junk_ = 0;
  size_t junkBefore_ = 0;
  std::string_view whole_;
  bool wholeTooLong_ = false;
};

// Where bad lines and unreadable files are reported: stderr in the program.
// The exit code follows what was reported: 0 all read, 1 lines skipped or
// a day asked for without its file, 2 a file (or argument) that could not
// be used.
// Every message to standard error starts with it, so a script can tell
// stormstat's lines from others'.
inline constexpr std::string_view kMessagePrefix = "stormstat: ";
// The path that names standard input as one day file.
inline constexpr std::string_view kStandardInputPath = "-";

class Diagnostics {
 public:
  explicit Diagnostics(std::ostream& out, uint64_t shownPerFile = 100) : out_(out), shownPerFile_(shownPerFile) {}

  void BadLine(const std::string& path, uint64_t line, const std::string& what);
  // Says how many bad lines of `path` were not shown.
  void EndOfFile(const std::string& path);
  void FileError(const std::string& path, const std::string& what);
  void Note(const std::string& what);
  // A day asked for by name that has no file: a note, and exit code 1.
  void Missing(const std::string& what);
  // What `part` counted, its messages (`text`) written here: a day read on
  // a thread of its own, joined in order.
  void Absorb(const Diagnostics& part, const std::string& text);

  uint64_t ShownPerFile() const { return shownPerFile_; }
  uint64_t SkippedLines() const { return skipped_; }
  uint64_t FileErrors() const { return fileErrors_; }
  int ExitCode() const { return fileErrors_ > 0 ? 2 : (skipped_ > 0 || missing_ > 0 ? 1 : 0); }

 private:
  std::ostream& out_;
  uint64_t shownPerFile_;
  uint64_t skipped_ = 0;
  uint64_t fileErrors_ = 0;
  uint64_t missing_ = 0;
  uint64_t inThisFile_ = 0;
};

// Checks the lines of one day file in order: the header on line 1 is
// skipped, anything that is not an event of the file's date is reported.
// A file without a date in its name takes it from its first event.
class DayFileChecker {
 public:
  using EventFunction = std::function<void(const EventLine&)>;
  // Events a run at a time, in the order of the lines: one call for many
  // lines where a reader would pay a call per line.
  using EventsFunction = std::function<void(const EventLine* events, size_t count)>;

  DayFileChecker(std::string path, const Date* fileDate, Diagnostics& diagnostics, EventFunction onEvent);
  DayFileChecker(std::string path, const Date* fileDate, Diagnostics& diagnostics, EventsFunction onEvents);

  // `splitter`, when given, tells of a crash's NULs taken off the line's
  // front.
  void Line(std::string_view line, bool tooLong, const LineSplitter* splitter = nullptr);
  // The end of the file: a last line without its line end was cut off; and
  // one note of what was tolerated.
  void End(const LineSplitter& splitter);
  // The whole lines at the front of `data` that are events of the file's
  // date as the logger writes them, taken as Line would take them; stops
  // at the first other line (or one not whole). The bytes taken.
  size_t TakeEventLines(const char* data, size_t size);

  uint64_t LinesSeen() const { return lineNumber_; }
  uint64_t Events() const { return events_; }
  bool HasDate() const { return hasDate_; }

 private:
  std::string path_;
  Diagnostics& diagnostics_;
  EventFunction onEvent_;
  EventsFunction onEvents_;
  Date date_;
  bool hasDate_ = false;
  std::string dateText_;  // as the lines write it
  uint64_t lineNumber_ = 0;
  uint64_t events_ = 0;
  std::string why_;
  void Check(std::string_view line, bool tooLong);
  void SetDate(const Date* fileDate);
  void Hand(const EventLine* events, size_t count);
  // Read without loss, said once at the end.
  bool header_ = false;
  bool byteOrderMark_ = false;
  uint64_t extraCrLines_ = 0;
  uint64_t junkRuns_ = 0;
  uint64_t firstJunkLine_ = 0;
};

// The error of a day file that is no regular file: never read, since a
// read could wait for ever. No errno value is negative.
constexpr int kNamedPipe = -1, kDeviceFile = -2;
// The error for a file of `mode` that is no regular file: EISDIR for a
// folder, else what it is.
int NotRegularFileError(unsigned mode);

// Reads the whole file through `checker`. False (errno kept) when it cannot
// be opened or read; the file is then reported to the checker's diagnostics
// by the caller.
bool ReadDayFile(const std::string& path, DayFileChecker& checker, int& error);

// The date of the first event line of a file, for files whose name has
// none. False when there is no such line or the file cannot be read.
bool PeekFirstDate(const std::string& path, Date& date, int& error);

}  // namespace stormstat
