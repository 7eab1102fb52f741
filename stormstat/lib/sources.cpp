#include "stormstat/lib/sources.h"

#include <dirent.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <system_error>
#include <thread>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

namespace stormstat {
namespace {

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

void AddFolder(const std::string& folder, const DayRange& range, std::vector<DayFile>& files,
               Diagnostics& diagnostics) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) {
    diagnostics.FileError(folder, ErrorText(errno));
    return;
  }
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    Date date;
    if (DateOfFileName(entry->d_name, date) && range.Holds(date)) {
      // Kept whatever it is (a named pipe, a folder, a dangling link): the
      // read refuses it without waiting, and its day says "file not read".
      files.push_back({JoinPath(folder, entry->d_name), date});
    }
  }
  closedir(dir);
}

void AddFile(const std::string& path, const DayRange& range, std::vector<DayFile>& files,
             Diagnostics& diagnostics) {
  Date date;
  if (!DateOfFileName(path, date)) {
    int error = 0;
    if (!PeekFirstDate(path, date, error)) {
      if (error != 0) {
        diagnostics.FileError(path, FileErrorText(path, error));
      } else {
        diagnostics.FileError(path, "not a day file: no date in its name and no event line");
      }
      return;
    }
  }
  if (range.Holds(date)) files.push_back({path, date});
}

}  // namespace

std::string LoggerFolder() {
  for (const char* variable : {"LPT_DRIVE_C", "HOME"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return JoinPath(value, "Zorodavi");
  }
  return "";
}

std::string ErrorText(int error) {
  switch (error) {
    case kNamedPipe:
      return "not a regular file (a named pipe): not read";
    case kDeviceFile:
      return "not a regular file (a device): not read";
    default:
      return std::strerror(error);
  }
}

bool MissingLinkTarget(const std::string& path, std::string& target) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) || stat(path.c_str(), &info) == 0 || errno != ENOENT) {
    return false;
  }
  target.assign(PATH_MAX, '\0');
  const ssize_t length = readlink(path.c_str(), target.data(), target.size());
  if (length < 0) return false;
  target.resize(static_cast<size_t>(length));
  return true;
}

std::string FileErrorText(const std::string& path, int error) {
  std::string target;
  if (error != ENOENT || !MissingLinkTarget(path, target)) return ErrorText(error);
  return "a link to " + target + ", which is missing: not read";
}

std::vector<DayFile> FindDayFiles(const std::vector<std::string>& paths, const DayRange& range,
                                  Diagnostics& diagnostics) {
  std::vector<DayFile> found;
  for (const std::string& path : paths) {
    struct stat info {};
    if (path == kStandardInputPath) {
      AddFile(path, range, found, diagnostics);
    } else if (stat(path.c_str(), &info) != 0) {
      diagnostics.FileError(path, FileErrorText(path, errno));
    } else if (S_ISDIR(info.st_mode)) {
      AddFolder(path, range, found, diagnostics);
    } else {
      AddFile(path, range, found, diagnostics);
    }
  }
  std::sort(found.begin(), found.end(),
            [](const DayFile& a, const DayFile& b) { return std::tie(a.date, a.path) < std::tie(b.date, b.path); });

  // The same file named twice (or as itself and in its folder) counts once.
  std::set<std::pair<dev_t, ino_t>> seen;
  std::vector<DayFile> files;
  for (DayFile& file : found) {
    struct stat info {};
    if (stat(file.path.c_str(), &info) == 0 && !seen.insert({info.st_dev, info.st_ino}).second) continue;
    files.push_back(std::move(file));
  }
  return files;
}

namespace {

// One file's day handed on as it is read: no event kept.
void ReadOneFile(const DayFile& file, Diagnostics& diagnostics, DaySink& sink) {
  bool begun = false;
  const auto begin = [&] {
    if (!begun) sink.BeginDay(file.date);
    begun = true;
  };
  DayFileChecker checker(file.path, &file.date, diagnostics, [&](const EventLine* events, size_t count) {
    begin();
    sink.Events(events, count);
  });
  int error = 0;
  if (ReadDayFile(file.path, checker, error)) {
    begin();
  } else {
    diagnostics.FileError(file.path, FileErrorText(file.path, error));
  }
  if (begun) sink.EndDay();
}

struct ReadFile {
  const DayFile* file;
  std::vector<std::pair<uint32_t, int>> events;
};

std::string Names(const std::vector<const ReadFile*>& files) {
  std::string text;
  for (size_t i = 0; i < files.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == files.size() ? " and " : ", ") + files[i]->file->path;
  }
  return text;
}

// Several files of one date: a copy (the same events) counts once, files
// that differ are added up; either way said.
void ReadSameDate(const std::vector<const DayFile*>& files, Diagnostics& diagnostics, DaySink& sink) {
  std::vector<ReadFile> read;
  for (const DayFile* file : files) {
    ReadFile one{file, {}};
    DayFileChecker checker(file->path, &file->date, diagnostics,
                           [&one](const EventLine& event) { one.events.emplace_back(event.millis, event.strength); });
    int error = 0;
    if (ReadDayFile(file->path, checker, error)) {
      read.push_back(std::move(one));
    } else {
      diagnostics.FileError(file->path, FileErrorText(file->path, error));
    }
  }
  if (read.empty()) return;
  // Groups of files with the same events, in the order first seen.
  std::vector<std::vector<const ReadFile*>> groups;
  for (const ReadFile& one : read) {
    auto same = std::find_if(groups.begin(), groups.end(),
                             [&one](const auto& group) { return group.front()->events == one.events; });
    if (same == groups.end()) {
      groups.push_back({&one});
    } else {
      same->push_back(&one);
    }
  }
  const std::string date = IsoDate(files.front()->date);
  for (const auto& group : groups) {
    if (group.size() > 1) diagnostics.Note(Names(group) + " hold the same events of " + date + ": counted once");
  }
  if (groups.size() > 1) {
    std::vector<const ReadFile*> firsts;
    for (const auto& group : groups) firsts.push_back(group.front());
    diagnostics.Note(Names(firsts) + " are files of " + date + " with different events: added up");
  }
  sink.BeginDay(files.front()->date);
  for (const auto& group : groups) {
    for (const auto& [millis, strength] : group.front()->events) {
      EventLine event;
      event.date = files.front()->date;
      event.millis = millis;
      event.strength = strength;
      sink.Event(event);
    }
  }
  sink.EndDay();
}

// The files of each date, in order.
std::vector<std::vector<const DayFile*>> ByDate(const std::vector<DayFile>& files) {
  std::vector<std::vector<const DayFile*>> days;
  for (size_t i = 0; i < files.size();) {
    std::vector<const DayFile*> sameDate;
    for (const Date date = files[i].date; i < files.size() && files[i].date == date; ++i) {
      sameDate.push_back(&files[i]);
    }
    days.push_back(std::move(sameDate));
  }
  return days;
}

void ReadDate(const std::vector<const DayFile*>& sameDate, Diagnostics& diagnostics, DaySink& sink) {
  if (sameDate.size() == 1) {
    ReadOneFile(*sameDate.front(), diagnostics, sink);
  } else {
    ReadSameDate(sameDate, diagnostics, sink);
  }
}

// Days go to the threads in batches of consecutive days, so that the
// threads meet once a batch rather than once a day (a day of a busy year
// takes a tenth of a millisecond, a wake-up a good part of that): about
// this many batches a thread, so that the last ones end close together...
constexpr size_t kBatchesPerThread = 8;
// ...and no more days than this in one, nor more batches than this per
// thread read ahead of the join, so that memory stays bounded.
constexpr size_t kMostDaysPerBatch = 16;
constexpr size_t kBatchesAheadPerThread = 4;

}  // namespace

void DaySink::Events(const EventLine* events, size_t count) {
  constexpr size_t kRun = 256;
  TrueMillis at[kRun];
  while (count > 0) {
    const size_t run = std::min(count, kRun);
    clock_.AtAll(events, run, at);
    StrikeAll(events, at, run);
    events += run;
    count -= run;
  }
}

void ReadDays(const std::vector<DayFile>& files, Diagnostics& diagnostics, DaySink& sink) {
  for (const auto& sameDate : ByDate(files)) ReadDate(sameDate, diagnostics, sink);
}

unsigned UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

void ReadDaysInParts(const std::vector<DayFile>& files, Diagnostics& diagnostics, DayParts& parts,
                     unsigned threads) {
  const std::vector<std::vector<const DayFile*>> days = ByDate(files);
  threads = std::min<unsigned>(std::max(threads, 1u), static_cast<unsigned>(std::max<size_t>(days.size(), 1)));
  if (threads == 1) {
    for (const auto& sameDate : days) {
      std::unique_ptr<DaySink> part = parts.NewPart();
      ReadDate(sameDate, diagnostics, *part);
      parts.Join(*part);
    }
    return;
  }
  const size_t perBatch =
      std::clamp<size_t>(days.size() / (size_t{threads} * kBatchesPerThread), 1, kMostDaysPerBatch);
  struct Batch {
    size_t first = 0, end = 0;
    std::ostringstream text;
    std::unique_ptr<Diagnostics> diagnostics;
    std::vector<std::unique_ptr<DaySink>> parts;
    bool done = false;
  };
  std::vector<Batch> batches((days.size() + perBatch - 1) / perBatch);
  for (size_t b = 0; b < batches.size(); ++b) {
    batches[b].first = b * perBatch;
    batches[b].end = std::min(days.size(), batches[b].first + perBatch);
  }
  constexpr size_t kNone = SIZE_MAX;
  std::mutex mutex;
  // The joining thread waits on one batch, workers for room ahead of the
  // join: each woken only when it waits and what it waits for has come.
  std::condition_variable batchDone, roomAhead;
  size_t next = 0, joined = 0, waitingForRoom = 0, joinWaitsFor = kNone;
  const size_t ahead = kBatchesAheadPerThread * threads;
  // The next batch to read, with its parts made (NewPart need not be safe
  // to call from two threads); kNone when none is left or there is no room.
  const auto take = [&](std::unique_lock<std::mutex>&) -> size_t {
    if (next >= batches.size() || next >= joined + ahead) return kNone;
    Batch& batch = batches[next];
    batch.diagnostics = std::make_unique<Diagnostics>(batch.text, diagnostics.ShownPerFile());
    for (size_t day = batch.first; day < batch.end; ++day) batch.parts.push_back(parts.NewPart());
    return next++;
  };
  const auto readBatch = [&](size_t index) {
    Batch& batch = batches[index];
    for (size_t day = batch.first; day < batch.end; ++day) {
      ReadDate(days[day], *batch.diagnostics, *batch.parts[day - batch.first]);
    }
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      batch.done = true;
      wake = joinWaitsFor == index;
    }
    if (wake) batchDone.notify_one();
  };
  const auto work = [&] {
    for (;;) {
      size_t index = kNone;
      {
        std::unique_lock<std::mutex> lock(mutex);
        while ((index = take(lock)) == kNone && next < batches.size()) {
          ++waitingForRoom;
          roomAhead.wait(lock);
          --waitingForRoom;
        }
      }
      if (index == kNone) return;
      readBatch(index);
    }
  };
  // This thread reads too, between joins: one worker fewer to start.
  std::vector<std::thread> workers;
  try {
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had (a small machine's limit): those there are
    // do the work, with this one.
  }
  for (size_t index = 0; index < batches.size(); ++index) {
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex);
      if (batches[index].done) break;
      const size_t mine = take(lock);
      if (mine != kNone) {
        lock.unlock();
        readBatch(mine);
        continue;
      }
      joinWaitsFor = index;
      batchDone.wait(lock, [&] { return batches[index].done; });
      joinWaitsFor = kNone;
      break;
    }
    Batch& batch = batches[index];
    diagnostics.Absorb(*batch.diagnostics, batch.text.str());
    for (const std::unique_ptr<DaySink>& part : batch.parts) parts.Join(*part);
    bool wake = false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      batch = Batch();
      joined = index + 1;
      wake = waitingForRoom > 0;
    }
    if (wake) roomAhead.notify_one();
  }
  // Every batch taken: whoever still waits for room is done.
  roomAhead.notify_all();
  for (std::thread& worker : workers) worker.join();
}

}  // namespace stormstat
