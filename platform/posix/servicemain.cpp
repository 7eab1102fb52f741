// main() of a program with a service mode (stormlog): --service runs it
// unattended, anything else on the screen as ever.
#include <cstdio>
#include <cstring>

#include "platform/exitcodes.h"
#include "platform/posix/entry.h"
#include "platform/posix/ports.h"
#include "platform/posix/service.h"
#include "platform/posix/settings.h"
#include "platform/posix/startup.h"
#include "platform/program.h"

namespace {

// The service's start: arguments, ports (refused in one line, exit code
// as on the screen; a port the table does not list is a bad argument),
// then the program.
int RunService(int argc, char** argv) {
  namespace posix = platform::posix;
  const int argumentsExit = posix::service::CheckArguments(argc, argv, stdout, stderr);
  if (argumentsExit >= 0) return argumentsExit;
  int exitCode = platform::kExitFailed;
  if (!posix::startup::PreparePorts(exitCode)) return exitCode;
  char message[512] = "";
  if (!posix::service::RequestedPortListed(message, sizeof message)) {
    return posix::startup::Refuse(message, platform::kExitBadSetting);
  }
  posix::service::PrepareToRun();
  ProgramMain();
  platform::EndProgram(platform::kExitOk);
}

// --help: both ways to run it, then the settings. Anything else beside it
// is the screen's start to refuse.
bool HelpAsked(int argc, char** argv) {
  bool help = false;
  for (int i = 1; i < argc; ++i) {
    const bool isHelp = std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
    if (!isHelp && std::strcmp(argv[i], "--version") != 0) return false;
    help = help || isHelp;
  }
  return help;
}

}  // namespace

int main(int argc, char** argv) {
  if (platform::posix::service::Asked(argc, argv)) return RunService(argc, argv);
  if (HelpAsked(argc, argv)) {
    platform::posix::settings::TakeProgramName(argv[0]);
    const char* name = platform::posix::settings::ProgramName();
    std::printf("Usage: %s [--help | --version]\n"
                "       %s --service --port N [--folder DIR] [--poll-rest MICROSECONDS]\n"
                "On the screen the program is driven by keys (F10 ends it).\n\n",
                name, name);
    platform::posix::settings::PrintEnvironmentHelp(stdout);
    platform::posix::service::PrintUsage(stdout);
    return 0;
  }
  return platform::posix::RunScreenProgram(argc, argv);
}
