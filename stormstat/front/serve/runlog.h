// Whether the logger runs, from its run log (stormlog.runs, read by
// RunLog): its last run ended by an end line, or stopped without one (a
// crash) when its last line is more than an hour and a little old, for the
// logger writes `running` once an hour.
#pragma once

#include <cstdint>
#include <iostream>
#include <set>
#include <string>

#include "stormstat/lib/clock.h"
#include "stormstat/lib/runlog.h"

namespace stormstat::serve {

constexpr TrueMillis kRunningOverdue = 65 * 60'000;

enum class LoggerState { Unknown, Running, Down };

struct LoggerStatus {
  LoggerState state = LoggerState::Unknown;  // Unknown: no run log, or no run in it
  TrueMillis since = 0;                      // the last line of the last run
};

LoggerStatus StatusOfRuns(const RunLog& log, TrueMillis now);

// The run log of a folder, read again only when the file changed; what is
// wrong with it said to `journal` once.
class LoggerWatch {
 public:
  explicit LoggerWatch(std::string folder, std::ostream& journal = std::cerr)
      : folder_(std::move(folder)), journal_(journal) {}
  LoggerStatus Status(TrueMillis now);

 private:
  void SayNew(const std::string& messages);

  std::string folder_;
  std::ostream& journal_;
  std::set<std::string> said_;  // the messages of the last reading
  RunLog log_;
  bool read_ = false;
  int64_t size_ = -1;
  int64_t changed_ = 0;  // ns since 1970 of the file's last change
  uint64_t inode_ = 0;
};

}  // namespace stormstat::serve
