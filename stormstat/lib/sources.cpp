#include "stormstat/lib/sources.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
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
        diagnostics.FileError(path, ErrorText(error));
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
  return error == kNotRegularFile ? "not a regular file (a named pipe or a device?): not read" : std::strerror(error);
}

std::vector<DayFile> FindDayFiles(const std::vector<std::string>& paths, const DayRange& range,
                                  Diagnostics& diagnostics) {
  std::vector<DayFile> found;
  for (const std::string& path : paths) {
    struct stat info {};
    if (path == kStandardInputPath) {
      AddFile(path, range, found, diagnostics);
    } else if (stat(path.c_str(), &info) != 0) {
      diagnostics.FileError(path, ErrorText(errno));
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
  DayFileChecker checker(file.path, &file.date, diagnostics, [&](const EventLine& event) {
    begin();
    sink.Event(event);
  });
  int error = 0;
  if (ReadDayFile(file.path, checker, error)) {
    begin();
  } else {
    diagnostics.FileError(file.path, ErrorText(error));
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
      diagnostics.FileError(file->path, ErrorText(error));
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

}  // namespace

void ReadDays(const std::vector<DayFile>& files, Diagnostics& diagnostics, DaySink& sink) {
  for (size_t i = 0; i < files.size();) {
    std::vector<const DayFile*> sameDate;
    for (const Date date = files[i].date; i < files.size() && files[i].date == date; ++i) {
      sameDate.push_back(&files[i]);
    }
    if (sameDate.size() == 1) {
      ReadOneFile(*sameDate.front(), diagnostics, sink);
    } else {
      ReadSameDate(sameDate, diagnostics, sink);
    }
  }
}

}  // namespace stormstat
