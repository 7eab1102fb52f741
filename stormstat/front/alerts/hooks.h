// The programs run at a warning and at an all-clear: started with no shell
// in between (the path is the whole command: nothing in what happened can
// change what runs), told what happened in STORM_* variables, left to run
// beside the watch, reaped, and ended with their process group after a
// time limit. A hook that fails or hangs is reported and changes nothing
// else. It is given no descriptor of ours but its standard ones, and what
// it writes comes to the journal through us, in whole lines and up to a
// bound per run, so that a hook can neither hold the broker's socket open
// nor flood or break the journal's lines.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "stormstat/engine/stormalert.h"

namespace stormstat {

constexpr int64_t kHookTimeLimit = 30'000;  // ms
// After the time limit's SIGTERM, a hook has this long before SIGKILL.
constexpr int64_t kHookKillGrace = 2'000;
// What one run of a hook may put in the journal; the rest is read and
// dropped, and that is said.
constexpr size_t kHookOutputLimit = 16 * 1024;
// A line longer than this is told in pieces of it.
constexpr size_t kHookLongestLine = 1024;

// The STORM_* variables of a change to `state`, as NAME=VALUE.
std::vector<std::string> HookVariables(AlertState state, const AlertReport& report);

// False with `error` set for a value that cannot be run: not an absolute
// or relative path to an executable file.
bool CheckHookProgram(const std::string& program, std::string& error);

class HookRunner {
 public:
  // `report` gets one line per start, failure and end; `monotonicNow`
  // gives ms of a clock that does not jump.
  HookRunner(std::function<void(const std::string&)> report, std::function<int64_t()> monotonicNow,
             int64_t timeLimit = kHookTimeLimit);
  ~HookRunner();
  HookRunner(const HookRunner&) = delete;
  HookRunner& operator=(const HookRunner&) = delete;

  // Starts `program` with the environment of this process and `variables`
  // (replacing those of the same name); its standard input is /dev/null.
  void Start(const std::string& program, const std::vector<std::string>& variables);
  // Reaps those that ended, ends those over their time. Also after SIGCHLD.
  void Tend();
  // Ms until the next time limit falls due; -1 with none running.
  int64_t NextDue() const;
  // The hooks' output pipes, for the caller's poll: Tend reads them.
  std::vector<int> OutputFds() const;
  size_t Running() const { return running_.size(); }
  // At the end of the watch: the hooks still running are ended.
  void EndAll();

 private:
  struct Hook {
    pid_t pid = 0;
    std::string program;
    int64_t started = 0;
    bool terminated = false;
    int output = -1;      // read end of its stdout and stderr
    std::string partial;  // of a line not yet ended
    size_t told = 0;      // bytes of output put in the journal
    bool cut = false;     // over kHookOutputLimit
  };
  void ReadOutput(Hook& hook, bool last);
  void TellOutput(Hook& hook, const std::string& line);
  std::function<void(const std::string&)> report_;
  std::function<int64_t()> now_;
  int64_t timeLimit_;
  std::vector<Hook> running_;
};

}  // namespace stormstat
