/*
 * Tells whether the logger is running, from the last run in its log. LoggerWatch::Status rereads
 * the log only when the file's size, change time or inode differs, then passes it to StatusOfRuns.
 */
#include "stormstat/front/serve/runlog.h"

#include <sys/stat.h>

#include <sstream>
#include <utility>

namespace stormstat::serve {

LoggerStatus StatusOfRuns(const RunLog& log, TrueMillis now) {
  if (!log.Present() || log.Runs().empty()) return {};
  const LoggerRun& last = log.Runs().back();
  // A last line exactly 65 minutes old still counts as running.
  const bool down = last.ended || now - last.to > kRunningOverdue;
  return {down ? LoggerState::Down : LoggerState::Running, last.to};
}

LoggerStatus LoggerWatch::Status(TrueMillis now) {
  struct stat info {};
  const std::string path = folder_ + "/" + kRunLogName;
  const bool there = stat(path.c_str(), &info) == 0;
  // -1 keeps a missing file distinct from an empty one.
  const int64_t size = there ? info.st_size : -1;
  const int64_t changed = there ? int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec : 0;
  const uint64_t inode = there ? info.st_ino : 0;
  if (!read_ || size != size_ || changed != changed_ || inode != inode_) {
    read_ = true;
    size_ = size;
    changed_ = changed;
    inode_ = inode;
    log_ = RunLog();
    std::ostringstream messages;
    Diagnostics diagnostics(messages);
    log_.ReadFolder(folder_, diagnostics);
    SayNew(messages.str());
  }
  // Judged afresh on every call, since a run can become overdue without the file changing.
  return StatusOfRuns(log_, now);
}

void LoggerWatch::SayNew(const std::string& messages) {
  std::set<std::string> now;
  std::istringstream lines(messages);
  for (std::string line; std::getline(lines, line);) {
    if (said_.count(line) == 0) journal_ << line << '\n';
    now.insert(line);
  }
  journal_.flush();
  // Replaced, not merged: a message that disappears and later returns is written again.
  said_ = std::move(now);
}

}  // namespace stormstat::serve
