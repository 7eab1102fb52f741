/*
 * Runs programs as child processes, passes on their output line by line and ends those that
 * overstay. Start spawns one and enters it in running_ with the read end of its output pipe. The
 * caller's loop can poll OutputFds, wait no longer than NextDue and then call Tend, which reads,
 * reaps and signals. No thread or signal handler does this in between, so a hook is neither
 * drained nor timed unless Tend is called. EndAll, which the destructor also calls, blocks until
 * running_ is empty.
 */
#include "stormstat/front/alerts/hooks.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "stormstat/lib/sources.h"

extern char** environ;

namespace stormstat {

// A name is set even where there is no value yet, so Start also replaces an inherited variable of
// that name with the empty one.
std::vector<std::string> HookVariables(AlertState state, const AlertReport& report) {
  return {
      "STORM_STATE=" + std::string(AlertStateName(state)),
      "STORM_LAST_STRIKE=" + (report.anyStrike ? IsoWithOffset(report.lastStrike) : std::string()),
      "STORM_STRIKES_10M=" + std::to_string(report.last10Minutes),
      "STORM_STRIKES_HOUR=" + std::to_string(report.lastHour),
      "STORM_STRIKES_TODAY=" + std::to_string(report.today),
      "STORM_STRONGEST=" + (report.strongest >= 0 ? std::to_string(report.strongest) : std::string()),
  };
}

// Tells only how things stand at the call; a program removed later shows up as an error in Start.
// A link to a program passes, since stat follows links.
bool CheckHookProgram(const std::string& program, std::string& error) {
  struct stat info {};
  if (stat(program.c_str(), &info) != 0) {
    error = program + ": " + ErrorText(errno);
  } else if (!S_ISREG(info.st_mode)) {
    error = program + ": not a program file";
  } else if (access(program.c_str(), X_OK) != 0) {
    error = program + ": not executable";
  } else {
    return true;
  }
  // A value such as "notify.sh storm" is looked up as one file name, so the hint is added when
  // that name is not found.
  if (program.find(' ') != std::string::npos && error.find("No such") != std::string::npos) {
    error += " (the value is one path, run without a shell and without arguments)";
  }
  return false;
}

HookRunner::HookRunner(std::function<void(const std::string&)> report, std::function<int64_t()> monotonicNow,
                       int64_t timeLimit)
    : report_(std::move(report)), now_(std::move(monotonicNow)), timeLimit_(timeLimit) {}

HookRunner::~HookRunner() { EndAll(); }

namespace {

// An entry without '=' counts as all name, since substr takes npos as the rest.
std::string NameOf(const std::string& variable) { return variable.substr(0, variable.find('=')); }

std::string SecondsText(int64_t millis) {
  char text[32];
  // 30,000 ms gives "30 s", 1,500 ms gives "1.5 s".
  std::snprintf(text, sizeof text, millis % 1000 == 0 ? "%.0f s" : "%.1f s", static_cast<double>(millis) / 1000);
  return text;
}

}  // namespace

void HookRunner::Start(const std::string& program, const std::vector<std::string>& variables) {
  std::vector<std::string> environment;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string name = NameOf(*entry);
    const bool replaced = std::any_of(variables.begin(), variables.end(),
                                      [&](const std::string& variable) { return NameOf(variable) == name; });
    // The inherited entry is left out, not just followed by the new one: with two entries of one
    // name, which of them a program sees depends on how it looks.
    if (!replaced) environment.emplace_back(*entry);
  }
  environment.insert(environment.end(), variables.begin(), variables.end());
  std::vector<char*> envp;
  // The pointers lead into the strings of `environment`, so they are taken only once that vector
  // has stopped growing.
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::string path = program;
  char* argv[] = {path.data(), nullptr};

  int output[2] = {-1, -1};
  // Close-on-exec keeps both ends out of other programs this process starts; the copies dup2 makes
  // in the child do not carry the flag, so the hook keeps its stdout and stderr.
  if (pipe2(output, O_CLOEXEC) != 0) {
    report_("hook " + program + " could not be started: " + ErrorText(errno));
    return;
  }
  // Only our end: ReadOutput reads until the pipe is empty and must then return, not wait. The
  // hook's own writes still block as usual.
  fcntl(output[0], F_SETFL, O_NONBLOCK);
  posix_spawn_file_actions_t files;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&files, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&files, output[1], STDERR_FILENO);
  // Whatever a library left open without close-on-exec stays ours.
  posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
  posix_spawnattr_init(&attributes);
  // A group of its own, so that what it starts ends with it; the signals
  // this program catches or blocks are the defaults there again.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // Group 0 means a new group numbered as the child's pid, which every kill(-pid) below relies on.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // posix_spawn returns its error number and does not promise to set errno.
  const int error = posix_spawn(&pid, path.c_str(), &files, &attributes, argv, envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  // While our copy of the write end is open, reading would never come to the end of the output.
  close(output[1]);
  if (error != 0) {
    close(output[0]);
    report_("hook " + program + " could not be started: " + ErrorText(error));
    return;
  }
  Hook hook;
  hook.pid = pid;
  hook.program = program;
  hook.started = now_();
  hook.output = output[0];
  running_.push_back(std::move(hook));
  report_("hook " + program + " started (pid " + std::to_string(pid) + ")");
}

void HookRunner::TellOutput(Hook& hook, const std::string& line) {
  if (hook.cut) return;
  // The line that would pass the bound is dropped whole, and so is all after it: with 16,000 bytes
  // told, a line of 400 would make 16,400, over 16,384.
  if (hook.told + line.size() > kHookOutputLimit) {
    hook.cut = true;
    report_("hook " + hook.program + ": more output than " + std::to_string(kHookOutputLimit / 1024) +
            " KiB, the rest left out");
    return;
  }
  hook.told += line.size() + 1;
  report_("hook " + hook.program + ": " + line);
}

// `last` is passed as true once the hook is reaped: the unfinished line is then told as it is and
// the pipe closed.
void HookRunner::ReadOutput(Hook& hook, bool last) {
  if (hook.output < 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(hook.output, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) last = true;  // every writer has closed it
    // An empty pipe gives EAGAIN and ends the loop; hook.partial keeps the begun line for the next
    // call.
    if (got <= 0) break;
    // Read on past the limit, so that the hook never blocks on a full pipe.
    for (ssize_t i = 0; i < got; ++i) {
      if (buffer[i] == '\n') {
        TellOutput(hook, hook.partial);
        hook.partial.clear();
      } else if (!hook.cut) {
        hook.partial += buffer[i];
        // A line of 2,500 bytes is told as pieces of 1,024, 1,024 and 452, so hook.partial stays
        // bounded without a line end.
        if (hook.partial.size() == kHookLongestLine) {
          TellOutput(hook, hook.partial);
          hook.partial.clear();
        }
      }
    }
  }
  if (!last) return;
  if (!hook.partial.empty()) TellOutput(hook, hook.partial);
  hook.partial.clear();
  // What it started may hold the pipe on: its output ends with the hook.
  close(hook.output);
  hook.output = -1;
}

std::vector<int> HookRunner::OutputFds() const {
  std::vector<int> fds;
  for (const Hook& hook : running_) {
    if (hook.output >= 0) fds.push_back(hook.output);
  }
  return fds;
}

void HookRunner::Tend() {
  const int64_t now = now_();
  for (auto hook = running_.begin(); hook != running_.end();) {
    ReadOutput(*hook, false);
    int status = 0;
    const pid_t done = waitpid(hook->pid, &status, WNOHANG);
    // ECHILD means the child was already reaped elsewhere. Its status is gone, and the entry has
    // to go too or it would stay for good.
    if (done == hook->pid || (done < 0 && errno == ECHILD)) {
      // Read once more, for what was written between the read above and the hook's end; it is told
      // before the line about the end.
      ReadOutput(*hook, true);
      if (done < 0) {
        // Asked before the exit status: a hook that answers SIGTERM with exit status 0 still
        // counts as one that ran over its time.
        report_("hook " + hook->program + " was lost");
      } else if (hook->terminated) {
        report_("hook " + hook->program + " ended: it was still running after " +
                SecondsText(timeLimit_));
      } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        report_("hook " + hook->program + " done");
      } else if (WIFEXITED(status)) {
        report_("hook " + hook->program + " failed: exit status " + std::to_string(WEXITSTATUS(status)));
      } else {
        report_("hook " + hook->program + " failed: killed by signal " +
                std::string(sigabbrev_np(WTERMSIG(status)) ? sigabbrev_np(WTERMSIG(status)) : "?"));
      }
      hook = running_.erase(hook);
      continue;
    }
    const int64_t age = now - hook->started;
    // With the default limit, SIGTERM goes out at the first call from age 30,000 ms and SIGKILL
    // from 32,000 ms, again at each call until the hook is reaped.
    if (!hook->terminated && age >= timeLimit_) {
      kill(-hook->pid, SIGTERM);
      hook->terminated = true;
    } else if (hook->terminated && age >= timeLimit_ + kHookKillGrace) {
      kill(-hook->pid, SIGKILL);
    }
    ++hook;
  }
}

int64_t HookRunner::NextDue() const {
  int64_t next = -1;
  const int64_t now = now_();
  for (const Hook& hook : running_) {
    // Started at 10,000 with a limit of 30,000, a hook is due in 15,000 at time 25,000. An overdue
    // one gives 0, as -1 stands for none running.
    const int64_t due = hook.started + timeLimit_ + (hook.terminated ? kHookKillGrace : 0) - now;
    if (next < 0 || due < next) next = std::max<int64_t>(due, 0);
  }
  return next;
}

void HookRunner::EndAll() {
  // All get SIGTERM before any waiting, so that they share one grace period instead of adding
  // theirs up.
  for (Hook& hook : running_) kill(-hook.pid, SIGTERM);
  const int64_t start = now_();
  while (!running_.empty()) {
    for (Hook& hook : running_) hook.terminated = true;
    for (auto hook = running_.begin(); hook != running_.end();) {
      int status = 0;
      const pid_t done = waitpid(hook->pid, &status, WNOHANG);
      if (done == hook->pid || (done < 0 && errno == ECHILD)) {
        ReadOutput(*hook, true);
        report_("hook " + hook->program + " ended with the watch");
        hook = running_.erase(hook);
      } else {
        // Reading goes on while waiting, or a hook writing its last lines could block on a full
        // pipe and never end.
        ReadOutput(*hook, false);
        if (now_() - start >= kHookKillGrace) kill(-hook->pid, SIGKILL);
        ++hook;
      }
    }
    if (!running_.empty()) usleep(20'000);
  }
}

}  // namespace stormstat
