// A year of busy days (365 day files of 10,000 lines) summed up as the
// default table and the day view read them, charted, and the line parser
// alone. Lines per second are the figure to look at; peak_rss_mb shows that
// the memory does not grow with the lines, output_kb the chart's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "daylines.h"
#include "stormstat/lib/dayline.h"
#include "stormstat/front/options.h"
#include "stormstat/front/run.h"

namespace {

constexpr int kDays = 365;
constexpr int kLinesPerDay = 10'000;

// The year's files, made once in a temporary folder removed at the end.
class Year {
 public:
  Year() {
    folder_ = std::filesystem::temp_directory_path() / ("stormstat-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    const int32_t first = stormstat::DayNumber({2023, 1, 1});
    for (int d = 0; d < kDays; ++d) {
      const stormstat::Date date = stormstat::DateOfDayNumber(first + d);
      std::string content = std::string(stormstattest::kHeader) + "\r\n";
      for (int i = 0; i < kLinesPerDay; ++i) {
        // Busy afternoons: the lines bunch between 12:00 and 20:00.
        const uint32_t millis = 43'200'000u + static_cast<uint32_t>(i) * 2'880u + static_cast<uint32_t>(i * 7 % 1000);
        content += stormstattest::Line(date, millis, i * 37 % 128) + "\r\n";
      }
      std::ofstream(folder_ / stormstat::DayFileName(date), std::ios::binary) << content;
    }
  }
  ~Year() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string Folder() const { return folder_.string(); }

 private:
  std::filesystem::path folder_;
};

const Year& TheYear() {
  static const Year year;
  return year;
}

// Drops what is written and counts it: the size of a chart.
class NullBuffer : public std::streambuf {
 public:
  int64_t Written() const { return written_; }

 protected:
  int overflow(int c) override {
    ++written_;
    return c;
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    written_ += n;
    return n;
  }

 private:
  int64_t written_ = 0;
};

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void RunOutput(benchmark::State& state, std::vector<std::string> arguments, int64_t linesPerRun) {
  const Year& year = TheYear();
  arguments.push_back(year.Folder());
  stormstat::Options options;
  std::string error;
  if (!stormstat::ParseOptions(arguments, options, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  NullBuffer nothing;
  std::ostream out(&nothing);
  std::ostringstream err;
  for (auto _ : state) {
    if (stormstat::RunReport(options, out, err) != 0) state.SkipWithError(err.str().c_str());
  }
  state.SetItemsProcessed(state.iterations() * linesPerRun);
  state.counters["peak_rss_mb"] = PeakRssMb();
  if (state.iterations() > 0) {
    const double perRun = static_cast<double>(nothing.Written()) / static_cast<double>(state.iterations());
    state.counters["output_kb"] = perRun / 1024;
  }
}

void BM_YearTable(benchmark::State& state) { RunOutput(state, {}, int64_t{kDays} * (kLinesPerDay + 1)); }
BENCHMARK(BM_YearTable)->Unit(benchmark::kMillisecond)->Iterations(3);

// The year's chart: a bar per day and the days' strongest strikes.
void BM_YearChart(benchmark::State& state) {
  RunOutput(state, {"--svg", "-"}, int64_t{kDays} * (kLinesPerDay + 1));
}
BENCHMARK(BM_YearChart)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DayView(benchmark::State& state) {
  RunOutput(state, {"--day", "2023-07-14"}, kLinesPerDay + 1);
}
BENCHMARK(BM_DayView)->Unit(benchmark::kMillisecond);

void BM_ParseLine(benchmark::State& state) {
  std::vector<std::string> lines;
  for (int i = 0; i < 1000; ++i) {
    lines.push_back(stormstattest::Line({2023, 7, 14}, static_cast<uint32_t>(i) * 86'399u, i % 128));
  }
  size_t i = 0;
  stormstat::EventLine event;
  for (auto _ : state) {
    benchmark::DoNotOptimize(stormstat::ParseLine(lines[i], event));
    benchmark::DoNotOptimize(event);
    i = (i + 1) % lines.size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseLine);


// One day file of 10 million lines (460 MB) read for the storms and the
// months: peak_rss_mb stays that of a small file, as nothing of the day
// is held but its minutes.
class LongDay {
 public:
  LongDay() {
    folder_ = std::filesystem::temp_directory_path() / ("stormstat-bench-day-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    const stormstat::Date date{2023, 7, 14};
    std::string block;
    for (int i = 0; i < 10'000; ++i) {
      block += stormstattest::Line(date, 43'200'000u + static_cast<uint32_t>(i) * 2'880u, i * 37 % 128) + "\r\n";
    }
    std::ofstream out(folder_ / stormstat::DayFileName(date), std::ios::binary);
    out << stormstattest::kHeader << "\r\n";
    for (int copy = 0; copy < 1'000; ++copy) out << block;
  }
  ~LongDay() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string Folder() const { return folder_.string(); }

 private:
  std::filesystem::path folder_;
};

void RunOnLongDay(benchmark::State& state, std::vector<std::string> arguments) {
  static const LongDay day;
  arguments.push_back(day.Folder());
  stormstat::Options options;
  std::string error;
  if (!stormstat::ParseOptions(arguments, options, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  NullBuffer nothing;
  std::ostream out(&nothing);
  for (auto _ : state) {
    std::ostringstream err;
    if (stormstat::RunReport(options, out, err) != 0) state.SkipWithError(err.str().c_str());
  }
  state.SetItemsProcessed(state.iterations() * 10'000'001);
  state.counters["peak_rss_mb"] = PeakRssMb();
}
void BM_LongDayStorms(benchmark::State& state) { RunOnLongDay(state, {"--storms"}); }
void BM_LongDayByMonth(benchmark::State& state) { RunOnLongDay(state, {"--by", "month"}); }
BENCHMARK(BM_LongDayStorms)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LongDayByMonth)->Unit(benchmark::kMillisecond)->Iterations(2);

// The built program on the year as a user runs it, side by side in one
// run with `wc -l` and `cat > /dev/null` of the same files: each iteration
// times the reference, then the program, and the counter x_reference is
// the program's time over the reference's. One core (the process and its
// children pinned to one processor: the program then reads its days one
// after the other), or every core the machine gives.

std::vector<std::string> YearFiles() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(TheYear().Folder())) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Wall seconds of one run of `argv`, its output thrown away.
double RunSeconds(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int failed = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) return -1;
  return std::chrono::duration<double>(end - start).count();
}

// The processors for the run: one, or all there were at the start.
class Processors {
 public:
  explicit Processors(bool one) {
    sched_getaffinity(0, sizeof all_, &all_);
    if (!one) return;
    cpu_set_t first;
    CPU_ZERO(&first);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &all_)) {
        CPU_SET(cpu, &first);
        break;
      }
    }
    sched_setaffinity(0, sizeof first, &first);
  }
  ~Processors() { sched_setaffinity(0, sizeof all_, &all_); }
  Processors(const Processors&) = delete;
  Processors& operator=(const Processors&) = delete;

 private:
  cpu_set_t all_{};
};

void SideBySide(benchmark::State& state, std::vector<std::string> program, std::vector<std::string> reference,
                bool oneCore) {
  const std::vector<std::string> files = YearFiles();
  program.insert(program.begin(), STORMSTAT_PROGRAM);
  program.push_back(TheYear().Folder());
  reference.insert(reference.end(), files.begin(), files.end());
  const Processors processors(oneCore);
  // Warm: the files in the page cache, the program in memory.
  RunSeconds(reference);
  RunSeconds(program);
  double programTotal = 0, referenceTotal = 0;
  for (auto _ : state) {
    const double referenceSeconds = RunSeconds(reference);
    const double programSeconds = RunSeconds(program);
    if (referenceSeconds < 0 || programSeconds < 0) {
      state.SkipWithError("a run failed");
      return;
    }
    referenceTotal += referenceSeconds;
    programTotal += programSeconds;
    state.SetIterationTime(programSeconds);
  }
  state.counters["reference_ms"] = referenceTotal * 1000 / static_cast<double>(state.iterations());
  state.counters["x_reference"] = programTotal / referenceTotal;
  state.SetItemsProcessed(state.iterations() * int64_t{kDays} * (kLinesPerDay + 1));
}

const std::vector<std::string> kWc = {"wc", "-l"};
const std::vector<std::string> kCat = {"sh", "-c", "exec cat \"$@\" >/dev/null", "cat"};

void BM_OneCoreTableVsWc(benchmark::State& state) { SideBySide(state, {}, kWc, true); }
void BM_OneCoreStormsVsWc(benchmark::State& state) { SideBySide(state, {"--storms"}, kWc, true); }
void BM_OneCoreByMonthVsWc(benchmark::State& state) { SideBySide(state, {"--by", "month"}, kWc, true); }
void BM_OneCoreCsvVsCat(benchmark::State& state) { SideBySide(state, {"--csv"}, kCat, true); }
void BM_AllCoresTableVsOneCoreWc(benchmark::State& state) {
  // The reference on one core (wc reads on one), the program on all.
  cpu_set_t all;
  sched_getaffinity(0, sizeof all, &all);
  int first = 0;
  while (first < CPU_SETSIZE - 1 && !CPU_ISSET(first, &all)) ++first;
  std::vector<std::string> wcOneCore = {"taskset", "-c", std::to_string(first)};
  wcOneCore.insert(wcOneCore.end(), kWc.begin(), kWc.end());
  SideBySide(state, {}, wcOneCore, false);
}
BENCHMARK(BM_OneCoreTableVsWc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OneCoreStormsVsWc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OneCoreByMonthVsWc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OneCoreCsvVsCat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AllCoresTableVsOneCoreWc)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
