/*
 * Carries out one batch run: options go in, and one output, the notes and errors, and an exit code
 * come out. RunReport finds the day files, picks the consumer for the chosen output and has
 * ReadDays feed it the days. One Diagnostics object collects what goes wrong in each step and
 * supplies the exit code, unless `out` itself fails. The chart is the one output that can go to a
 * named file: WriteOutputFile follows symbolic links to the real target, then either replaces a
 * regular file by rename or writes into a pipe or device.
 */
#include "stormstat/run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <ostream>
#include <sstream>

#include "stormstat/csv.h"
#include "stormstat/daystats.h"
#include "stormstat/periods.h"
#include "stormstat/runlog.h"
#include "stormstat/strengths.h"
#include "stormstat/report.h"
#include "stormstat/svg.h"

namespace stormstat {
namespace {

// One row as each day ends: only the day being read is in memory.
class TableSink : public DaySink {
 public:
  explicit TableSink(std::ostream& out) : table_(out) {}
  void BeginDay(const Date& date) override {
    date_ = date;
    // Frees the counters of the day before. Event and EndDay dereference `day_`, so BeginDay has
    // to come before either.
    day_ = std::make_unique<DayStats>();
  }
  void Event(const EventLine& event) override { day_->Add(event.millis, event.strength); }
  void EndDay() override { table_.Row(date_, *day_); }
  void End() { table_.End(); }

 private:
  DayTable table_;
  Date date_;
  std::unique_ptr<DayStats> day_;
};

// Gathers everything read into one DayStats, which BeginDay does not reset, so it suits a run over
// a single date. `hasFile` is set when the day begins, not at its first event, which keeps an
// empty day file apart from no file.
class DaySinkOne : public DaySink {
 public:
  void BeginDay(const Date&) override { hasFile = true; }
  void Event(const EventLine& event) override { day.Add(event.millis, event.strength); }
  void EndDay() override {}

  DayStats day;
  bool hasFile = false;
};

// A day table longer than two months is better read a row a month.
constexpr int32_t kDaysForAMonthTable = 62;

// The hint to --by month when the table's days span more than two months.
void SuggestMonthsForLongSpans(const std::vector<DayFile>& files, Diagnostics& diagnostics) {
  if (files.empty()) return;
  // Needs `files` in order of date. Both ends and the days without a file between them count:
  // 2026-01-01 to 2026-03-03 is 62 days and gives no note, one day more does.
  const int32_t span = DayNumber(files.back().date) - DayNumber(files.front().date) + 1;
  if (span <= kDaysForAMonthTable) return;
  diagnostics.Note(std::to_string(span) + " days from " + IsoDate(files.front().date) + " to " +
                   IsoDate(files.back().date) + ": --by month gives a row a month");
}

// "no day files from A to B in PATHS", with the days asked for.
std::string NoDayFiles(const Options& options) {
  const DayRange& range = options.range;
  std::string text = "no day file";
  if (range.from == range.to) {
    text += " for " + IsoDate(range.from);
  } else {
    text += "s";
    // Years 1 and 9999 stand for an open end and are left out, so a range with only a start reads
    // "no day files from 2026-05-01 in ...".
    if (range.from.year > 1) text += " from " + IsoDate(range.from);
    if (range.to.year < 9999) text += " to " + IsoDate(range.to);
  }
  text += " in ";
  for (size_t i = 0; i < options.paths.size(); ++i) text += (i == 0 ? "" : ", ") + options.paths[i];
  return text;
}

}  // namespace

namespace {

// write() may take only part of the data, so the loop goes on from `done`; a call interrupted by a
// signal is repeated. Any other failure returns false with write's errno still set.
bool WriteAllTo(int fd, const std::string& content) {
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t wrote = write(fd, content.data() + done, content.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// A new file beside `path`, renamed over it when whole.
bool ReplaceWhole(const std::string& path, const std::string& content, const struct stat* old) {
  std::string temporary = path + ".XXXXXX";
  // The temporary file lies in the folder of `path`, so the rename stays within one file system
  // and swaps the files in one step.
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  mode_t mode = 0;
  if (old != nullptr) {
    mode = old->st_mode & 07777;
  } else {
    // The umask can only be read by setting it, so it is put back at once. With a umask of 022 a
    // new file gets 0666 & ~022 = 0644; mkstemp alone would leave it at 0600.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  // The data is synced before the rename, so that the name does not come to point at content that
  // has not reached the disk.
  bool ok = WriteAllTo(fd, content) && fsync(fd) == 0;
  // Kept because close and unlink below may overwrite the errno of a failed write.
  const int saved = errno;
  ok = close(fd) == 0 && ok;
  if (ok && rename(temporary.c_str(), path.c_str()) == 0) return true;
  const int failure = ok ? errno : saved;
  unlink(temporary.c_str());
  errno = failure;
  return false;
}

// Where a chain of symbolic links ends (the target need not exist); false
// with errno set for a loop.
bool FollowLinks(std::string& path) {
  // The hop limit ends a loop such as a -> b -> a. An lstat failure also ends the walk with true:
  // the path may simply not exist yet, and the caller's stat reports any other trouble.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 4095) + 1, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return false;
    target.resize(static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    // A relative target counts from the folder of the link: /a/b/link pointing to ../c becomes
    // /a/b/../c.
    path = target.front() == '/' || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
  }
  errno = ELOOP;
  return false;
}

}  // namespace

// Links are resolved first because the rename would otherwise replace the link and leave its
// target as it was. Each false return comes with a text in `why`.
bool WriteOutputFile(const std::string& given, const std::string& content, std::string& why) {
  std::string path = given;
  if (!FollowLinks(path)) {
    why = ErrorText(errno);
    return false;
  }
  struct stat info {};
  const bool exists = stat(path.c_str(), &info) == 0;
  // Only ENOENT means a new file; with any other error it is unknown what lies there, so nothing
  // is written.
  if (!exists && errno != ENOENT) {
    why = ErrorText(errno);
    return false;
  }
  bool ok = false;
  if (!exists || S_ISREG(info.st_mode)) {
    ok = ReplaceWhole(path, content, exists ? &info : nullptr);
  } else if (S_ISDIR(info.st_mode)) {
    why = "a folder: give the chart a file name";
    return false;
  } else if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) {
    // Never replaced: whoever reads the pipe or the device gets the chart.
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ok = fd >= 0 && WriteAllTo(fd, content);
    const int saved = errno;
    if (fd >= 0) ok = close(fd) == 0 && ok;
    if (!ok && fd >= 0) errno = saved;
  } else {
    why = "not a regular file, a named pipe or a character device: not written";
    return false;
  }
  if (!ok) why = ErrorText(errno);
  return ok;
}

int RunReport(const Options& options, std::ostream& out, std::ostream& err) {
  Diagnostics diagnostics(err);
  const std::vector<DayFile> files = FindDayFiles(options.paths, options.range, diagnostics);
  // A day named for the CSV, the chart or the storms that has no file.
  if (options.dayGiven && options.output != Output::Day && files.empty() && diagnostics.FileErrors() == 0) {
    // Returning before the switch means that a chart from an earlier run is left as it is.
    diagnostics.Missing(NoDayFiles(options));
    out.flush();
    return diagnostics.ExitCode();
  }

  switch (options.output) {
    case Output::Day: {
      DaySinkOne sink;
      ReadDays(files, diagnostics, sink);
      // A day without a file, or one that could not be read, is no quiet
      // day: said, and no hours of zeros shown.
      if (files.empty() && diagnostics.FileErrors() == 0) diagnostics.Missing(NoDayFiles(options));
      if (sink.hasFile) WriteDayView(out, options.day, sink.day, sink.hasFile);
      break;
    }
    case Output::Csv: {
      CsvWriter csv(out, options.utc);
      ReadDays(files, diagnostics, csv);
      break;
    }
    case Output::Svg: {
      Date dayFile;
      // Keeps a mistyped target from replacing recorded data with a chart. The check looks at the
      // name alone, and "-" means `out`.
      if (options.svgFile != "-" && DateOfFileName(options.svgFile, dayFile)) {
        diagnostics.FileError(options.svgFile, "a day file's name: the chart is not written there");
        break;
      }
      // Only a range closed at both ends fixes the time axis; otherwise the chart gets no span. A
      // closed span is drawn even when it holds no day files.
      const bool spanGiven = options.rangeGiven && options.range.from.year > 1 && options.range.to.year < 9999;
      if (files.empty() && !spanGiven) {
        // No days and no span: nothing to draw an axis for.
        diagnostics.Note(diagnostics.FileErrors() == 0 ? NoDayFiles(options) + ": no chart written"
                                                       : std::string("no chart written"));
        break;
      }
      SvgChart chart(spanGiven ? std::optional<DayRange>(options.range) : std::nullopt);
      RunLog runLog;
      // All folders are read into one run log before the days are. It lives to the end of this
      // case, so the pointer handed over stays good through Write.
      for (const std::string& path : options.paths) runLog.ReadFolder(path, diagnostics);
      chart.SetRunLog(&runLog);
      ReadDays(files, diagnostics, chart);
      // Rendered whole in memory first, since WriteOutputFile takes the complete content in one
      // piece.
      std::ostringstream svg;
      chart.Write(svg);
      if (options.svgFile == "-") {
        out << svg.str();
      } else if (std::string why; !WriteOutputFile(options.svgFile, svg.str(), why)) {
        diagnostics.FileError(options.svgFile, why);
      }
      break;
    }
    case Output::ByPeriod: {
      PeriodTable table(options.byYear ? Period::Year : Period::Month);
      RunLog runLog;
      for (const std::string& path : options.paths) runLog.ReadFolder(path, diagnostics);
      table.SetRunLog(&runLog);
      ReadDays(files, diagnostics, table);
      const bool spanGiven = options.range.from.year > 1 && options.range.to.year < 9999;
      // With an open range and no files there are no days to make rows of; a closed range still
      // goes on to Write.
      if (files.empty() && !spanGiven) {
        if (diagnostics.FileErrors() == 0) diagnostics.Note(NoDayFiles(options));
        break;
      }
      table.Write(out, spanGiven ? &options.range : nullptr);
      break;
    }
    case Output::Strengths: {
      StrengthCounter counter;
      ReadDays(files, diagnostics, counter);
      if (files.empty() && diagnostics.FileErrors() == 0) diagnostics.Note(NoDayFiles(options));
      WriteStrengths(out, counter);
      break;
    }
    case Output::Storms: {
      StormFinder finder(options.gapMinutes);
      ReadDays(files, diagnostics, finder);
      if (files.empty() && diagnostics.FileErrors() == 0) diagnostics.Note(NoDayFiles(options));
      WriteStormList(out, finder.Storms(), options.gapMinutes);
      break;
    }
    default: {
      TableSink table(out);
      ReadDays(files, diagnostics, table);
      table.End();
      SuggestMonthsForLongSpans(files, diagnostics);
      // A path that could not be read has said why already.
      if (files.empty() && diagnostics.FileErrors() == 0) diagnostics.Note(NoDayFiles(options));
      break;
    }
  }
  out.flush();
  // Checked after the flush, as a full disk or closed pipe may show only then. It overrides
  // whatever code the diagnostics would give.
  if (!out) {
    err << "stormstat: standard output: write error\n";
    return 2;
  }
  return diagnostics.ExitCode();
}

}  // namespace stormstat
