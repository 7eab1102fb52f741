// The logger's costs on the Linux platform with the bench behind the port:
// one pass of the poll against the bare status read it is built round, and
// whole events recorded with the file layer's fsync per line.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "lptport/outputimages.h"
#include "lptport/portselect.h"
#include "platform/keyboard.h"
#include "platform/portio.h"
#include "platform/posix/keyinput.h"
#include "platform/posix/ports.h"
#include "stormlog/logger.h"
#include "stormlog/receiver.h"
#include "stormlog/record.h"

namespace {

constexpr uint16_t kBase = 0x378;

// The bench as LPT_BENCH gives it, one port with the board, the keyboard an
// empty pipe, line 14 latched as the logger's start leaves it.
bool SetUp(benchmark::State& state) {
  static bool ready = false;
  static int keyPipe[2];
  if (!ready) {
    setenv("LPT_BENCH", "ports=378,plug=board", 1);
    char message[256] = "";
    int exitCode = 0;
    if (!platform::posix::ports::SetUp(message, sizeof message, exitCode) || pipe(keyPipe) != 0) {
      state.SkipWithError(message[0] != '\0' ? message : "no pipe");
      return false;
    }
    platform::posix::keys::SetInputFd(keyPipe[0]);
    ready = true;
  }
  lptport::DataPort = kBase;
  lptport::StatusPort = kBase + 1;
  lptport::ControlPort = kBase + 2;
  lptport::ControlImage = 0;
  stormlog::StartReceiver();
  return true;
}

void BM_BareStatusRead(benchmark::State& state) {
  if (!SetUp(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(platform::PortRead(lptport::StatusPort));
}
BENCHMARK(BM_BareStatusRead)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_KeyWaiting(benchmark::State& state) {
  if (!SetUp(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(platform::KeyPressed());
}
BENCHMARK(BM_KeyWaiting)->Repetitions(5)->ReportAggregatesOnly(true);

// Status read, Error level text into the cell model, key test: what the
// logger does between two looks at the Error line.
void BM_PollPass(benchmark::State& state) {
  if (!SetUp(state)) return;
  for (auto _ : state) benchmark::DoNotOptimize(stormlog::PollOnce());
}
BENCHMARK(BM_PollPass)->Repetitions(5)->ReportAggregatesOnly(true);

// The same pass with LPT_TRACE on, set up as the program sets it up: the
// status lines stay as they are, so the trace writes nothing; the cost of
// looking.
void BM_PollPassTraced(benchmark::State& state) {
  if (!SetUp(state)) return;
  const std::string path = "/tmp/stormlog-bench-" + std::to_string(getpid()) + ".vcd";
  setenv("LPT_TRACE", path.c_str(), 1);
  char message[256] = "";
  int exitCode = 0;
  const bool traced = platform::posix::ports::SetUp(message, sizeof message, exitCode);
  unsetenv("LPT_TRACE");
  if (!traced) return state.SkipWithError(message);
  stormlog::StartReceiver();
  for (auto _ : state) benchmark::DoNotOptimize(stormlog::PollOnce());
  // Back to the untraced bench for what follows.
  if (!platform::posix::ports::SetUp(message, sizeof message, exitCode)) state.SkipWithError(message);
  unlink(path.c_str());
}
BENCHMARK(BM_PollPassTraced)->Repetitions(5)->ReportAggregatesOnly(true);

// One event from the stamp to the screen with the line in the file (create
// once, then open, write, close per event; the fsync off the poll path) in a
// temporary C: drive.
void BM_EventsRecorded(benchmark::State& state) {
  if (!SetUp(state)) return;
  char drive[] = "/tmp/stormlog-bench.XXXXXX";
  if (mkdtemp(drive) == nullptr) return state.SkipWithError("no temporary directory");
  const std::string folder = std::string(drive) + "/Zorodavi";
  mkdir(folder.c_str(), 0700);
  setenv("LPT_DRIVE_C", drive, 1);
  stormlog::StartRecording();
  for (auto _ : state) stormlog::RecordEvent();
  state.SetItemsProcessed(state.iterations());
  std::string cleanup = "rm -rf '" + std::string(drive) + "'";
  if (std::system(cleanup.c_str()) != 0) state.SkipWithError("temporary directory left behind");
}
BENCHMARK(BM_EventsRecorded)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
