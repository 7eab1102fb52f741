// A year of busy days (365 day files of 10,000 lines) summed up as the
// default table and the day view read them, charted, and the line parser
// alone. Lines per second are the figure to look at; peak_rss_mb shows that
// the memory does not grow with the lines, output_kb the chart's size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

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

}  // namespace

BENCHMARK_MAIN();
