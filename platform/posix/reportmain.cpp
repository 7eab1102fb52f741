// The entry point of the report programs (portcheck): the same settings and
// port set-up as the screen programs, but standard output stays a plain
// stream. Only the port dialog needs the terminal, so it is taken only when
// no port was named, and given back before the first report line.
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "platform/exitcodes.h"
#include "platform/posix/localetext.h"
#include "platform/posix/reportarguments.h"
#include "platform/posix/ports.h"
#include "platform/posix/programend.h"
#include "platform/posix/settings.h"
#include "platform/posix/startup.h"
#include "platform/posix/terminal.h"
#include "platform/program.h"

namespace {

// A named port must be one the BIOS table lists with an address; a PC
// without any port is left to the program, which says so in its report.
bool RequestedPortListed() {
  const int16_t number = platform::posix::report::RequestedPort();
  if (number == 0 || platform::posix::ports::Count() == 0) return true;
  return number <= platform::posix::ports::Count() && platform::posix::ports::Base(static_cast<uint8_t>(number)) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  namespace startup = platform::posix::startup;
  platform::posix::localetext::ChooseLocale();
  const int argumentsExit = platform::posix::report::CheckArguments(argc, argv, stdout, stderr);
  if (argumentsExit >= 0) return argumentsExit;

  int exitCode = platform::kExitFailed;
  if (!startup::PreparePorts(exitCode)) return exitCode;
  if (!RequestedPortListed()) {
    char message[256];
    const int number = platform::posix::report::RequestedPort();
    if (number <= platform::posix::ports::Count()) {
      std::snprintf(message, sizeof message, "--port %d: LPT%d has no address (an empty entry of the port table)",
                    number, number);
    } else {
      std::snprintf(message, sizeof message, "--port %d: there is no LPT%d (%u port%s listed)", number, number,
                    static_cast<unsigned>(platform::posix::ports::Count()), platform::posix::ports::Count() == 1 ? "" : "s");
    }
    return startup::Refuse(message, platform::kExitBadSetting);
  }
  platform::posix::program::InstallSignalHandlers();
  // A reader that went away (portcheck | head -1) must not end the program
  // by SIGPIPE before it has put the port back as it found it.
  signal(SIGPIPE, SIG_IGN);
  // Without any port there is nothing to choose: the program says so in its
  // report, terminal or not.
  if (platform::posix::report::RequestedPort() == 0 && platform::posix::ports::Count() > 0) {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
      return startup::Refuse("the port dialog needs a terminal: name the port with --port N", platform::kExitBadSetting);
    }
    if (!startup::CheckTerminal(exitCode) || !startup::TakeTerminal(exitCode)) return exitCode;
  }
  ProgramMain();
  platform::EndProgram(platform::kExitOk);
}
