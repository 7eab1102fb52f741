#include "stormstat/front/serve/runlog.h"

#include <sys/stat.h>

#include <sstream>

namespace stormstat::serve {

LoggerStatus StatusOfRuns(const RunLog& log, TrueMillis now) {
  if (!log.Present() || log.Runs().empty()) return {};
  const LoggerRun& last = log.Runs().back();
  const bool down = last.ended || now - last.to > kRunningOverdue;
  return {down ? LoggerState::Down : LoggerState::Running, last.to};
}

LoggerStatus LoggerWatch::Status(TrueMillis now) {
  struct stat info {};
  const std::string path = folder_ + "/" + kRunLogName;
  const bool there = stat(path.c_str(), &info) == 0;
  const int64_t size = there ? info.st_size : -1;
  const int64_t changed = there ? int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec : 0;
  const uint64_t inode = there ? info.st_ino : 0;
  if (!read_ || size != size_ || changed != changed_ || inode != inode_) {
    read_ = true;
    size_ = size;
    changed_ = changed;
    inode_ = inode;
    log_ = RunLog();
    std::ostringstream ignored;
    Diagnostics diagnostics(ignored, 0);
    log_.ReadFolder(folder_, diagnostics);
  }
  return StatusOfRuns(log_, now);
}

}  // namespace stormstat::serve
