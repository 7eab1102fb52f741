// The start of the screen programs on Linux, in the order of
// platform/posix/startup.h: every refusal is a plain line on a terminal left
// as it was.
#include <cstdio>

#include "platform/exitcodes.h"
#include "platform/posix/entry.h"
#include "platform/posix/programend.h"
#include "platform/posix/settings.h"
#include "platform/posix/startup.h"
#include "platform/program.h"

int platform::posix::RunScreenProgram(int argc, char** argv) {
  const int argumentsExit = platform::posix::settings::CheckArguments(argc, argv, stdout, stderr);
  if (argumentsExit >= 0) return argumentsExit;
  int exitCode = platform::kExitFailed;
  if (!startup::CheckTerminal(exitCode) || !startup::PreparePorts(exitCode)) return exitCode;
  platform::posix::program::InstallSignalHandlers();
  if (!startup::TakeTerminal(exitCode)) return exitCode;
  ProgramMain();
  platform::EndProgram(platform::kExitOk);
}
