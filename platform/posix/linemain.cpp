// The entry point of the programs that report in lines (portcheck): the
// same settings and port set-up as the screen programs, but standard output
// stays a plain stream. Only the port dialog needs the terminal, so it is
// taken only when no port was named, and given back before the first line.
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "platform/posix/linearguments.h"
#include "platform/posix/ports.h"
#include "platform/posix/programend.h"
#include "platform/posix/settings.h"
#include "platform/posix/terminal.h"
#include "platform/program.h"

namespace {

int EndBeforeStart(const char* message, int exitCode) {
  std::fprintf(stderr, "%s: %s\n", platform::posix::settings::ProgramName(), message);
  platform::posix::ports::Release();
  return exitCode;
}

// A named port must be one the BIOS table lists with an address; a PC
// without any port is left to the program, which says so in its report.
bool RequestedPortListed() {
  const int16_t number = platform::posix::lines::RequestedPort();
  if (number == 0 || platform::posix::ports::Count() == 0) return true;
  return number <= platform::posix::ports::Count() && platform::posix::ports::Base(static_cast<uint8_t>(number)) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int argumentsExit = platform::posix::lines::CheckArguments(argc, argv, stdout, stderr);
  if (argumentsExit >= 0) return argumentsExit;

  char message[512] = "";
  int exitCode = 1;
  if (!platform::posix::ports::SetUp(message, sizeof message, exitCode)) {
    return EndBeforeStart(message, exitCode != 0 ? exitCode : 1);
  }
  if (!RequestedPortListed()) {
    const int number = platform::posix::lines::RequestedPort();
    if (number <= platform::posix::ports::Count()) {
      std::snprintf(message, sizeof message, "--port %d: LPT%d has no address (an empty entry of the port table)",
                    number, number);
    } else {
      std::snprintf(message, sizeof message, "--port %d: there is no LPT%d (%u port%s listed)", number, number,
                    static_cast<unsigned>(platform::posix::ports::Count()), platform::posix::ports::Count() == 1 ? "" : "s");
    }
    return EndBeforeStart(message, 2);
  }
  platform::posix::program::InstallSignalHandlers();
  // A reader that went away (portcheck | head -1) must not end the program
  // by SIGPIPE before it has put the port back as it found it.
  signal(SIGPIPE, SIG_IGN);
  if (platform::posix::lines::RequestedPort() == 0) {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
      return EndBeforeStart("the port dialog needs a terminal: name the port with --port N", 2);
    }
    if (!platform::posix::term::CheckTerminalType(message, sizeof message)) return EndBeforeStart(message, 14);
    if (!platform::posix::term::Start(message, sizeof message)) return EndBeforeStart(message, 1);
  }
  ProgramMain();
  platform::EndProgram(0);
}
