// Which day files a run reads: the files and folders named on the command
// line (or the logger's own folder), each file once, in order of their
// dates, limited to the days asked for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "stormstat/lib/clock.h"
#include "stormstat/lib/dayfile.h"
#include "stormstat/lib/dayline.h"

namespace stormstat {

struct DayFile {
  std::string path;
  Date date;
};

struct DayRange {
  Date from{1, 1, 1};
  Date to{9999, 12, 31};
  bool Holds(const Date& date) const { return from <= date && date <= to; }
};

// The folder the logger writes to: $LPT_DRIVE_C/Zorodavi, else
// $HOME/Zorodavi; empty when neither is set.
std::string LoggerFolder();

// Day files of `paths`: a folder gives its YYYYMMDD.GEW files, a file is
// taken as it is (its date from its name, else from its first event). A
// path that cannot be read or dated is reported (exit code 2) and left out. Sorted
// by date, then path; the same file reached twice is read once.
std::vector<DayFile> FindDayFiles(const std::vector<std::string>& paths, const DayRange& range,
                                  Diagnostics& diagnostics);

// What the outputs are fed: the days in order of date, the events of each
// day in the order of its file(s).
class DaySink {
 public:
  virtual ~DaySink() = default;
  virtual void BeginDay(const Date& date) = 0;
  // An event in the order of its file's lines; its true time is found
  // here, the same way for every output.
  void Event(const EventLine& event) { Strike(event, clock_.At(event.date, event.millis)); }
  // A run of events, in order: the same as one Event each.
  void Events(const EventLine* events, size_t count);
  virtual void EndDay() = 0;

 protected:
  virtual void Strike(const EventLine& event, TrueMillis at) = 0;
  // A run of events with their true times; an output that can take them
  // faster than one call each says so here.
  virtual void StrikeAll(const EventLine* events, const TrueMillis* at, size_t count) {
    for (size_t i = 0; i < count; ++i) Strike(events[i], at[i]);
  }

 private:
  LineClock clock_;
};

// Reads `files` (sorted as FindDayFiles gives them) into `sink`, the
// files of one date as one day. A file that cannot be read is reported; a
// day none of whose files could be read is not handed on.
void ReadDays(const std::vector<DayFile>& files, Diagnostics& diagnostics, DaySink& sink);

// An output whose days can be read apart, several at once: each day into
// a part of its own (on a worker thread), the parts joined in order of
// date on the caller's thread.
class DayParts {
 public:
  virtual ~DayParts() = default;
  virtual std::unique_ptr<DaySink> NewPart() = 0;
  // Every day's part in order, also of a day whose files could not be
  // read (its part then saw no BeginDay).
  virtual void Join(DaySink& part) = 0;
};

// The processors this process may run on.
unsigned UsableProcessors();

// ReadDays into parts, up to `threads` days read at once: the same days,
// events and messages in the same order as one after the other. At most a
// few batches of days per thread wait to be joined, so memory stays
// bounded.
void ReadDaysInParts(const std::vector<DayFile>& files, Diagnostics& diagnostics, DayParts& parts,
                     unsigned threads);

// The OS's word for an errno value.
std::string ErrorText(int error);
// Whether `path` is a link whose target is missing, and the target then.
bool MissingLinkTarget(const std::string& path, std::string& target);
// Why `path` could not be read, for its message: ErrorText, but for a
// link whose target is missing the link and its target, since the link
// itself is there in a listing of the folder.
std::string FileErrorText(const std::string& path, int error);

}  // namespace stormstat
