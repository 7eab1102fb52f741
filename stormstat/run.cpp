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

class DaySinkOne : public DaySink {
 public:
  void BeginDay(const Date&) override { hasFile = true; }
  void Event(const EventLine& event) override { day.Add(event.millis, event.strength); }
  void EndDay() override {}

  DayStats day;
  bool hasFile = false;
};

// "no day files from A to B in PATHS", with the days asked for.
std::string NoDayFiles(const Options& options) {
  const DayRange& range = options.range;
  std::string text = "no day file";
  if (range.from == range.to) {
    text += " of " + IsoDate(range.from);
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

bool WriteFileWhole(const std::string& path, const std::string& content) {
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  size_t done = 0;
  bool ok = true;
  while (ok && done < content.size()) {
    const ssize_t wrote = write(fd, content.data() + done, content.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    ok = wrote > 0;
    if (ok) done += static_cast<size_t>(wrote);
  }
  ok = ok && fsync(fd) == 0;
  const int saved = errno;
  ok = close(fd) == 0 && ok;
  if (ok && rename(temporary.c_str(), path.c_str()) == 0) return true;
  const int failure = ok ? errno : saved;
  unlink(temporary.c_str());
  errno = failure;
  return false;
}

int RunReport(const Options& options, std::ostream& out, std::ostream& err) {
  Diagnostics diagnostics(err);
  const std::vector<DayFile> files = FindDayFiles(options.paths, options.range, diagnostics);

  switch (options.output) {
    case Output::Day: {
      DaySinkOne sink;
      ReadDays(files, diagnostics, sink);
      // A day file that could not be read is reported, not shown as quiet.
      if (files.empty() && diagnostics.FileErrors() == 0) diagnostics.Note(NoDayFiles(options));
      if (sink.hasFile || files.empty()) WriteDayView(out, options.day, sink.day, sink.hasFile);
      break;
    }
    case Output::Csv: {
      CsvWriter csv(out);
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
      ReadDays(files, diagnostics, chart);
      std::ostringstream svg;
      chart.Write(svg);
      if (options.svgFile == "-") {
        out << svg.str();
      } else if (!WriteFileWhole(options.svgFile, svg.str())) {
        diagnostics.FileError(options.svgFile, ErrorText(errno));
      }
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
      // A path that could not be read has said why already.
      if (files.empty() && diagnostics.FileErrors() == 0) diagnostics.Note(NoDayFiles(options));
      break;
    }
  }
  out.flush();
  if (!out) {
    err << "stormstat: standard output: write error\n";
    return 2;
  }
  return diagnostics.ExitCode();
}

}  // namespace stormstat
