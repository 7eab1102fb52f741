// What it costs the unattended logger to catch every 1-5 ms pulse of the
// bench's storm (storm=1200), by poll rest, scheduling policy and machine
// load: the built stormlog --service run as a child for a while, its CPU
// share from its own rusage, and its day file set beside the receiver's
// pulses in its trace. "busy" keeps every core busy with one busy loop
// (nice 0) for the whole run. Each cell runs twice: without a storm (the
// idle share) and with it (the storm share, pulses and misses).
//
//   build/tests/bench/logger_load_benchmark [--benchmark_filter=...]
//   LOGGER_LOAD_SECONDS=60 (default 10) sets each run's length.
// fifo needs the right to real-time priority (root or CAP_SYS_NICE); its
// rows are skipped without it. Rest 0 is not run at fifo: it would keep a
// core at real-time priority.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifndef STORMLOG_PATH
#define STORMLOG_PATH "stormlog"
#endif

namespace {

enum Policy : int64_t { kOther = 0, kFifo = 1 };
enum Load : int64_t { kIdleMachine = 0, kBusyMachine = 1 };

double RunSeconds() {
  const char* given = std::getenv("LOGGER_LOAD_SECONDS");
  const double seconds = given != nullptr ? std::atof(given) : 10.0;
  return seconds > 0 ? seconds : 10.0;
}

std::string TempFolder() {
  char pattern[] = "/tmp/lpt-loggerload.XXXXXX";
  const char* made = mkdtemp(pattern);
  return made != nullptr ? made : "";
}

std::vector<pid_t> StartBusyLoops() {
  std::vector<pid_t> loops;
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  for (long i = 0; i < cores; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      volatile unsigned long spin = 0;
      for (;;) spin = spin + 1;
    }
    if (pid > 0) loops.push_back(pid);
  }
  return loops;
}

void StopAll(const std::vector<pid_t>& pids) {
  for (pid_t pid : pids) kill(pid, SIGKILL);
  for (pid_t pid : pids) waitpid(pid, nullptr, 0);
}

struct Outcome {
  bool ran = false;
  double cpuShare = 0;  // of one core
  std::string folder;
  std::string trace;
};

// The service for `seconds`, ended by SIGTERM; its CPU time over the wall
// time it ran.
Outcome RunLogger(int64_t rest, Policy policy, bool storm, double seconds) {
  Outcome outcome;
  outcome.folder = TempFolder();
  outcome.trace = outcome.folder + "/trace.vcd";
  const std::string bench =
      std::string("ports=378,clock=2026-12-25T19:03:40,seed=11") + (storm ? ",storm=1200" : "");
  const std::string restText = std::to_string(rest);
  timespec started{};
  clock_gettime(CLOCK_MONOTONIC, &started);
  const pid_t pid = fork();
  if (pid == 0) {
    if (policy == kFifo) {
      sched_param param{};
      param.sched_priority = 1;
      if (sched_setscheduler(0, SCHED_FIFO, &param) != 0) _exit(77);
    }
    setenv("LPT_BENCH", bench.c_str(), 1);
    setenv("LPT_TRACE", outcome.trace.c_str(), 1);
    if (freopen("/dev/null", "w", stdout) == nullptr) _exit(78);
    execl(STORMLOG_PATH, "stormlog", "--service", "--port", "1", "--folder", outcome.folder.c_str(), "--poll-rest",
          restText.c_str(), static_cast<char*>(nullptr));
    _exit(79);
  }
  if (pid < 0) return outcome;
  const timespec pause{static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
  nanosleep(&pause, nullptr);
  kill(pid, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  timespec ended{};
  clock_gettime(CLOCK_MONOTONIC, &ended);
  const double wall = static_cast<double>(ended.tv_sec - started.tv_sec) + (ended.tv_nsec - started.tv_nsec) / 1e9;
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  outcome.ran = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  outcome.cpuShare = wall > 0 ? cpu / wall : 0;
  return outcome;
}

struct Pulses {
  std::vector<int> strengths;  // what the count rose by when Error fell
  std::vector<uint64_t> rises;  // ns into the trace
  uint64_t endNanos = 0;        // the trace's last stamp
};

// The receiver's pulses in the trace's lpt1.board scope, in order.
Pulses ReadPulses(const std::string& path) {
  Pulses pulses;
  std::ifstream in(path);
  std::map<std::string, std::string> names;
  std::map<std::string, char> levels;
  std::vector<std::string> scopes;
  std::vector<int>& strengths = pulses.strengths;
  std::string line;
  bool body = false;
  int countAtRise = 0;
  uint64_t now = 0;
  uint64_t fellAt = 0;
  bool open = false;  // the last pulse's count may still change in its group
  auto count = [&] {
    int value = 0;
    for (int bit = 0; bit < 7; ++bit) value |= levels["count" + std::to_string(bit)] == '1' ? 1 << bit : 0;
    return value;
  };
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (!body) {
      if (word == "$scope") {
        std::string kind, name;
        words >> kind >> name;
        scopes.push_back(name);
      } else if (word == "$upscope") {
        scopes.pop_back();
      } else if (word == "$var" && scopes == std::vector<std::string>{"lpt1", "board"}) {
        std::string type, width, code, name;
        words >> type >> width >> code >> name;
        names[code] = name;
      } else if (word == "$enddefinitions") {
        body = true;
      }
      continue;
    }
    if (word.size() > 1 && word[0] == '#') {
      now = std::strtoull(word.c_str() + 1, nullptr, 10);
      pulses.endNanos = now;
      continue;
    }
    if (word.size() < 2 || (word[0] != '0' && word[0] != '1')) continue;
    const auto name = names.find(word.substr(1));
    if (name == names.end()) continue;
    const bool wasHigh = levels["error"] == '1';
    levels[name->second] = word[0];
    if (name->second == "error" && word[0] == '1' && !wasHigh) {
      countAtRise = count();
      pulses.rises.push_back(now);
      open = false;
    } else if (name->second == "error" && word[0] == '0' && wasHigh) {
      strengths.push_back(0);
      fellAt = now;
      open = true;
    }
    if (open && now == fellAt) strengths.back() = count() - countAtRise;
  }
  if (pulses.rises.size() > strengths.size()) pulses.rises.pop_back();  // still high at the end
  return pulses;
}

// Pulses that rose after the logger's last look (SIGTERM ends it) are no
// misses of the poll.
constexpr uint64_t kLastLookNanos = 50000000;

void DropThoseAfterTheEnd(Pulses& pulses, size_t logged) {
  while (pulses.strengths.size() > logged && !pulses.rises.empty() &&
         pulses.rises.back() + kLastLookNanos > pulses.endNanos) {
    pulses.strengths.pop_back();
    pulses.rises.pop_back();
  }
}

std::vector<int> LoggedStrengths(const std::string& folder) {
  std::vector<int> strengths;
  std::ifstream in(folder + "/20261225.GEW");
  std::string line;
  bool header = true;
  while (std::getline(in, line)) {
    if (header) {
      header = false;
      continue;
    }
    const size_t equals = line.rfind('=');
    if (equals != std::string::npos) strengths.push_back(std::atoi(line.c_str() + equals + 1));
  }
  return strengths;
}

void Remove(const std::string& folder) {
  if (folder.empty()) return;
  const std::string command = "rm -rf '" + folder + "'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", folder.c_str());
}

void BM_LoggerUnderLoad(benchmark::State& state) {
  const int64_t rest = state.range(0);
  const Policy policy = static_cast<Policy>(state.range(1));
  const Load load = static_cast<Load>(state.range(2));
  const double seconds = RunSeconds();
  if (policy == kFifo) {
    sched_param param{};
    param.sched_priority = 1;
    if (sched_setscheduler(0, SCHED_FIFO, &param) != 0) {
      state.SkipWithError("no right to real-time priority (root or CAP_SYS_NICE)");
      return;
    }
    param.sched_priority = 0;
    sched_setscheduler(0, SCHED_OTHER, &param);
  }
  for (auto _ : state) {
    const std::vector<pid_t> loops = load == kBusyMachine ? StartBusyLoops() : std::vector<pid_t>{};
    const Outcome idle = RunLogger(rest, policy, false, seconds);
    const Outcome storm = RunLogger(rest, policy, true, seconds);
    StopAll(loops);
    if (!idle.ran || !storm.ran) {
      state.SkipWithError("the logger did not run to its end");
    } else {
      Pulses read = ReadPulses(storm.trace);
      const std::vector<int> logged = LoggedStrengths(storm.folder);
      DropThoseAfterTheEnd(read, logged.size());
      const std::vector<int>& pulses = read.strengths;
      size_t inOrder = 0;
      while (inOrder < pulses.size() && inOrder < logged.size() && pulses[inOrder] == logged[inOrder]) ++inOrder;
      state.counters["cpu_idle_%"] = 100 * idle.cpuShare;
      state.counters["cpu_storm_%"] = 100 * storm.cpuShare;
      state.counters["pulses"] = static_cast<double>(pulses.size());
      state.counters["missed"] = static_cast<double>(pulses.size() > logged.size() ? pulses.size() - logged.size() : 0);
      state.counters["first_wrong"] =
          inOrder == pulses.size() && logged.size() == pulses.size() ? 0 : static_cast<double>(inOrder + 1);
    }
    Remove(idle.folder);
    Remove(storm.folder);
  }
}

void Cells(benchmark::internal::Benchmark* b) {
  b->ArgNames({"rest_us", "fifo", "busy"});
  for (int64_t load : {kIdleMachine, kBusyMachine}) {
    for (int64_t policy : {kOther, kFifo}) {
      for (int64_t rest : {0, 200, 500, 1000}) {
        if (policy == kFifo && rest == 0) continue;
        b->Args({rest, policy, load});
      }
    }
  }
}

BENCHMARK(BM_LoggerUnderLoad)->Apply(Cells)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
