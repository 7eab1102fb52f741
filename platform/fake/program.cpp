// A program's end leaves its body by an exception that only Run() catches,
// so the test goes on after EndProgram and RuntimeStop as after a return.
#include "platform/fake/program.h"

#include "platform/fake/hosttext.h"
#include "platform/fake/machine.h"
#include "platform/program.h"

namespace platform::fake {
namespace {

struct Ended {
  RunResult result;
};

bool resumedAfterStop = false;

}  // namespace

void ContinueAfterStop() { resumedAfterStop = true; }

[[noreturn]] void EndRun(const RunResult& result) { throw Ended{result}; }

[[noreturn]] void EndScript() {
  RunResult result;
  result.end = RunResult::End::ScriptEnded;
  EndRun(result);
}

RunResult Run(const std::function<void()>& body) {
  resumedAfterStop = false;
  try {
    body();
  } catch (const Ended& ended) {
    return ended.result;
  }
  return RunResult{};
}

}  // namespace platform::fake

namespace platform {

bool TakeResumedAfterStop() {
  const bool resumed = platform::fake::resumedAfterStop;
  platform::fake::resumedAfterStop = false;
  return resumed;
}

[[noreturn]] void EndProgram(uint8_t exitCode) {
  platform::fake::RunResult result;
  result.end = platform::fake::RunResult::End::EndProgram;
  result.exitCode = exitCode;
  platform::fake::EndRun(result);
}

[[noreturn]] void RuntimeStop(uint16_t errorNumber, lpt::TextView step) {
  platform::fake::RunResult result;
  result.end = platform::fake::RunResult::End::RuntimeStop;
  result.exitCode = errorNumber;
  result.stopStep = platform::fake::Bytes(step);
  result.reportLine = "Runtime error " + std::to_string(errorNumber) + " at " + result.stopStep + " " +
                      platform::fake::LastFilePath() + ".";
  platform::fake::EndRun(result);
}

}  // namespace platform
