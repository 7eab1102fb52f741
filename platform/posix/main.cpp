// The entry point of the programs on Linux: the settings are checked and the
// ports made ready before the terminal is touched, so that every refusal is
// a plain line on a terminal left as it was.
#include <cstdio>

#include "platform/posix/entry.h"
#include "platform/posix/ports.h"
#include "platform/posix/programend.h"
#include "platform/posix/settings.h"
#include "platform/posix/terminal.h"
#include "platform/program.h"

namespace {

// The terminal cannot show the screen (TERM unset, unknown or dumb).
constexpr int kExitUnusableTerminal = 14;

}  // namespace

int platform::posix::RunScreenProgram(int argc, char** argv) {
  const int argumentsExit = platform::posix::settings::CheckArguments(argc, argv, stdout, stderr);
  if (argumentsExit >= 0) return argumentsExit;

  char message[512] = "";
  if (!platform::posix::term::CheckTerminalType(message, sizeof message)) {
    std::fprintf(stderr, "%s: %s\n", platform::posix::settings::ProgramName(), message);
    return kExitUnusableTerminal;
  }
  int exitCode = 1;
  if (!platform::posix::ports::SetUp(message, sizeof message, exitCode)) {
    std::fprintf(stderr, "%s: %s\n", platform::posix::settings::ProgramName(), message);
    platform::posix::ports::Release();
    return exitCode != 0 ? exitCode : 1;
  }
  platform::posix::program::InstallSignalHandlers();
  if (!platform::posix::term::Start(message, sizeof message)) {
    std::fprintf(stderr, "%s: %s\n", platform::posix::settings::ProgramName(), message);
    platform::posix::ports::Release();
    return 1;
  }
  ProgramMain();
  platform::EndProgram(0);
}
