// Running a program on the fake: its body runs until it returns or ends,
// and the test is told how it ended.
#pragma once

#include <functional>
#include <string>

namespace platform::fake {

struct RunResult {
  enum class End { Returned, EndProgram, RuntimeStop, ScriptEnded } end = End::Returned;
  int exitCode = 0;         // EndProgram's code, RuntimeStop's number, 0 after a return
  std::string stopStep;     // RuntimeStop's step text
  std::string reportLine;   // "Runtime error N at STEP." for a runtime stop
};
// Runs the body (a program's main routine, or any code under test) until it
// returns or ends. A run that asks for a key when none will come ends as
// ScriptEnded.
RunResult Run(const std::function<void()>& body);

// The program was stopped from outside and goes on: TakeResumedAfterStop
// tells it once.
void ContinueAfterStop();

}  // namespace platform::fake
