#include "stormstat/front/run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <ostream>
#include <sstream>

#include "stormstat/front/fdoutput.h"
#include "stormstat/lib/csv.h"
#include "stormstat/lib/daystats.h"
#include "stormstat/lib/periods.h"
#include "stormstat/lib/runlog.h"
#include "stormstat/lib/strengths.h"
#include "stormstat/lib/report.h"
#include "stormstat/lib/svg.h"

namespace stormstat {
namespace {

// The day table's days as they are read, several at once: a day's
// counters belong to the thread that reads it, and only its row's figures
// wait for the join.
class TableSink : public DayParts {
 public:
  TableSink(std::ostream& out, const RunLog* runLog, TrueMillis now) : table_(out, runLog, now) {}
  std::unique_ptr<DaySink> NewPart() override { return std::make_unique<Day>(); }
  void Join(DaySink& part) override {
    const Day& day = static_cast<const Day&>(part);
    if (!day.begun) return;
    table_.Add(day.row);
    read_.push_back(day.date);
  }
  // `files`' days that were not handed on could not be read.
  void Write(const std::vector<DayFile>& files, const DayRange* span) {
    for (const DayFile& file : files) {
      if (!std::binary_search(read_.begin(), read_.end(), file.date) &&
          (notRead_.empty() || notRead_.back() != file.date)) {
        notRead_.push_back(file.date);
        table_.NotRead(file.date);
      }
    }
    table_.Write(span);
  }

 private:
  // A day is read from BeginDay to EndDay on one thread.
  struct Day : DaySink {
    void BeginDay(const Date& begun_date) override {
      date = begun_date;
      begun = true;
      Counters() = DayStats();
    }
    void Strike(const EventLine& event, TrueMillis at) override { Counters().Add(event, at); }
    void StrikeAll(const EventLine* events, const TrueMillis* at, size_t count) override {
      Counters().Add(events, at, count);
    }
    void EndDay() override { row = DayTable::RowOf(date, Counters()); }
    // Used again day after day: a new day's counters cost no fresh pages.
    static DayStats& Counters() {
      static thread_local DayStats counters;
      return counters;
    }
    Date date;
    bool begun = false;
    DayTable::FileDay row;
  };
  DayTable table_;
  std::vector<Date> read_, notRead_;
};

class DaySinkOne : public DaySink {
 public:
  void BeginDay(const Date&) override { hasFile = true; }
  void Strike(const EventLine& event, TrueMillis at) override { day.Add(event, at); }
  void EndDay() override {}

  DayStats day;
  bool hasFile = false;
};

// A day table longer than two months is better read a row a month.
constexpr int32_t kDaysForAMonthTable = 62;

// The hint to --by month when the table's days span more than two months.
void SuggestMonthsForLongSpans(const Date& first, const Date& last, Diagnostics& diagnostics) {
  const int32_t span = DayNumber(last) - DayNumber(first) + 1;
  if (span <= kDaysForAMonthTable) return;
  diagnostics.Note(std::to_string(span) + " days from " + IsoDate(first) + " to " + IsoDate(last) +
                   ": --by month gives a row a month");
}

bool AnyFolder(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    struct stat info {};
    if (path != kStandardInputPath && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
  }
  return false;
}

// The days the table has a row for: from the first day asked for (else the
// first file's) to the last (else the last file's), never past today.
// Files named one by one without both ends give only their own days: what
// lies between was not asked for.
bool TableSpan(const Options& options, const std::vector<DayFile>& files, const Date& today, DayRange& span) {
  const bool fromGiven = options.range.from.year > 1, toGiven = options.range.to.year < 9999;
  if (!(fromGiven && toGiven) && (files.empty() || !AnyFolder(options.paths))) return false;
  span.from = fromGiven ? options.range.from : files.front().date;
  span.to = toGiven ? options.range.to : files.back().date;
  if (today < span.to && (files.empty() || files.back().date < span.to)) {
    span.to = files.empty() || files.back().date < today ? today : files.back().date;
  }
  return span.from <= span.to;
}

// "no day files from A to B in PATHS", with the days asked for.
std::string NoDayFiles(const Options& options) {
  const DayRange& range = options.range;
  std::string text = "no day file";
  if (range.from == range.to) {
    text += " for " + IsoDate(range.from);
  } else {
    text += "s";
    if (range.from.year > 1) text += " from " + IsoDate(range.from);
    if (range.to.year < 9999) text += " to " + IsoDate(range.to);
  }
  text += " in ";
  for (size_t i = 0; i < options.paths.size(); ++i) text += (i == 0 ? "" : ", ") + options.paths[i];
  return text;
}

}  // namespace

namespace {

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

// The temporary file being written, for the signal handler: a run killed
// meanwhile takes it away, so no half chart is left beside the real one.
volatile sig_atomic_t temporaryOpen = 0;
char temporaryPath[4096];

// The signals that end a report run by default (SIGXFSZ is ignored while
// writing instead: the write then fails with EFBIG and says so).
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2};

void RemoveTemporaryAndDie(int signal) {
  if (temporaryOpen != 0) unlink(temporaryPath);
  ::signal(signal, SIG_DFL);
  raise(signal);
}

// For as long as it lives, a signal that ends the run takes the temporary
// file with it; the handlers before are put back after.
class TemporaryGuard {
 public:
  explicit TemporaryGuard(const std::string& path) {
    const size_t length = std::min(path.size(), sizeof temporaryPath - 1);
    path.copy(temporaryPath, length);
    temporaryPath[length] = '\0';
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndDie;
    sigfillset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &action, &before_[i]);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &beforeFileSize_);
    temporaryOpen = 1;
  }
  ~TemporaryGuard() {
    temporaryOpen = 0;
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &before_[i], nullptr);
    sigaction(SIGXFSZ, &beforeFileSize_, nullptr);
  }
  TemporaryGuard(const TemporaryGuard&) = delete;
  TemporaryGuard& operator=(const TemporaryGuard&) = delete;

 private:
  struct sigaction before_[std::size(kEndingSignals)] {};
  struct sigaction beforeFileSize_ {};
};

// A new file beside `path`, renamed over it when whole, with the old
// file's mode and (where the user may) its owner and group.
bool ReplaceWhole(const std::string& path, const std::string& content, const struct stat* old) {
  std::string temporary = path + ".XXXXXX";
  // Signals held while the file is made and the guard set, so that no
  // temporary file exists unguarded.
  sigset_t all, before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    const int failure = errno;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = failure;
    return false;
  }
  TemporaryGuard guard(temporary);
  sigprocmask(SIG_SETMASK, &before, nullptr);
  mode_t mode = 0;
  if (old != nullptr) {
    mode = old->st_mode & 07777;
    // Owner and group as they were; a user who may not give a file away
    // keeps at least its group where it is one of theirs.
    if (fchown(fd, old->st_uid, old->st_gid) != 0) (void)!fchown(fd, static_cast<uid_t>(-1), old->st_gid);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  // After the owner: a change of owner clears the set-user-ID bits.
  fchmod(fd, mode);
  bool ok = WriteAllTo(fd, content) && fsync(fd) == 0;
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
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 4095) + 1, '\0');
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return false;
    target.resize(static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    path = target.front() == '/' || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
  }
  errno = ELOOP;
  return false;
}

}  // namespace

bool WriteOutputFile(const std::string& given, const std::string& content, std::string& why) {
  std::string path = given;
  if (!FollowLinks(path)) {
    why = ErrorText(errno);
    return false;
  }
  struct stat info {};
  const bool exists = stat(path.c_str(), &info) == 0;
  if (!exists && errno != ENOENT) {
    why = ErrorText(errno);
    return false;
  }
  // A file the user may not write is not theirs to replace, though its
  // folder would let the rename through: refused as a write would be.
  if (exists && S_ISREG(info.st_mode) && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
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
      if (options.svgFile != "-" && DateOfFileName(options.svgFile, dayFile)) {
        diagnostics.FileError(options.svgFile, "a day file's name: the chart is not written there");
        break;
      }
      const bool spanGiven = options.rangeGiven && options.range.from.year > 1 && options.range.to.year < 9999;
      if (files.empty() && !spanGiven) {
        // No days and no span: nothing to draw an axis for.
        diagnostics.Note(diagnostics.FileErrors() == 0 ? NoDayFiles(options) + ": no chart written"
                                                       : std::string("no chart written"));
        break;
      }
      SvgChart chart(spanGiven ? std::optional<DayRange>(options.range) : std::nullopt);
      const RunLog runLog = ReadRunLogs(options.paths, diagnostics, TrueNow());
      chart.SetRunLog(&runLog);
      ReadDays(files, diagnostics, chart);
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
      const RunLog runLog = ReadRunLogs(options.paths, diagnostics, TrueNow());
      table.SetRunLog(&runLog);
      ReadDays(files, diagnostics, table);
      const bool spanGiven = options.range.from.year > 1 && options.range.to.year < 9999;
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
      const TrueMillis now = TrueNow();
      const RunLog runLog = ReadRunLogs(options.paths, diagnostics, now);
      TableSink table(out, &runLog, now);
      ReadDaysInParts(files, diagnostics, table, UsableProcessors());
      DayRange span;
      if (TableSpan(options, files, LocalOf(now).date, span)) {
        table.Write(files, &span);
        SuggestMonthsForLongSpans(span.from, span.to, diagnostics);
      } else {
        table.Write(files, nullptr);
        if (!files.empty()) SuggestMonthsForLongSpans(files.front().date, files.back().date, diagnostics);
      }
      // A path that could not be read has said why already.
      if (files.empty() && diagnostics.FileErrors() == 0) diagnostics.Note(NoDayFiles(options));
      break;
    }
  }
  out.flush();
  if (!out) {
    err << "stormstat: standard output: " << WriteErrorText(out) << "\n";
    return 2;
  }
  return diagnostics.ExitCode();
}

}  // namespace stormstat
