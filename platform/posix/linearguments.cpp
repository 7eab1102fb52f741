/*
 * Reads the command line of the programs that report in lines and keeps the port it names.
 * CheckArguments walks the arguments once and gives either an exit code to end with or -1 to go
 * on; ParsePort and Refuse serve it with the digit check and the error line. The port stays in
 * requestedPort, which both getters hand out, so CheckArguments has to run before either is asked.
 */
#include "platform/posix/linearguments.h"

#include <cstring>

#include "platform/portrequest.h"
#include "platform/posix/settings.h"

namespace platform::posix::lines {
namespace {

constexpr int16_t kHighestPort = 3;  // the BIOS table lists LPT1..LPT3

// 0 means no port was named; ParsePort stores only 1 to 3, so the two cannot be confused.
int16_t requestedPort = 0;

// Serves as the fprintf format with the program name as its one argument, so a literal percent
// sign in this text would have to be doubled.
constexpr const char* kUsage =
    "Usage: %s [--port N | --help | --version]\n"
    "Checks one parallel port by itself and ends: one line per step, then a\n"
    "verdict. Exit code 0: every check passed; 1: a check failed; 2: a bad\n"
    "argument or setting; 3: no loopback plug (only the data register was\n"
    "checked); 4: no port installed; 5: the report could not be written;\n"
    "10..13: the port could not be reached; 14: the terminal cannot show the\n"
    "port dialog.\n"
    "\n"
    "  --port N   check LPTN (1..3) without the port dialog; this stands for the\n"
    "             answer J to the printer warning: unplug any printer first.\n"
    "             Without it the dialog runs on the terminal.\n"
    "\n";

// 1..3 as a single digit; anything else is refused.
bool ParsePort(const char* text, int16_t& port) {
  // An empty text already fails the test against '1', so text[1] is read only after a digit: "2"
  // gives 2, "12" fails at its second character. A refusal leaves port as it was.
  if (text == nullptr || text[0] < '1' || text[0] > '0' + kHighestPort || text[1] != '\0') return false;
  port = static_cast<int16_t>(text[0] - '0');
  return true;
}

int Refuse(FILE* err, const char* what) {
  std::fprintf(err, "%s: %s (see %s --help)\n", platform::posix::settings::ProgramName(), what,
               platform::posix::settings::ProgramName());
  return 2;
}

}  // namespace

int CheckArguments(int argc, char** argv, FILE* out, FILE* err) {
  platform::posix::settings::TakeProgramName(argc > 0 ? argv[0] : nullptr);
  requestedPort = 0;
  bool help = false;
  bool version = false;
  bool portGiven = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
      help = true;
      continue;
    }
    if (std::strcmp(argument, "--version") == 0) {
      version = true;
      continue;
    }
    const char* value = nullptr;
    if (std::strcmp(argument, "--port") == 0) {
      // Whatever follows is taken as the value, so "--port --help" is refused as a port number
      // instead of printing the help.
      if (i + 1 >= argc) return Refuse(err, "--port needs a port number, 1 to 3");
      value = argv[++i];
    } else if (std::strncmp(argument, "--port=", 7) == 0) {
      value = argument + 7;
    } else {
      std::fprintf(err, "%s: unknown argument '", platform::posix::settings::ProgramName());
      platform::posix::settings::PrintPlain(argument, err);
      std::fprintf(err, "' (see %s --help)\n", platform::posix::settings::ProgramName());
      return 2;
    }
    if (portGiven) return Refuse(err, "--port is given twice");
    portGiven = true;
    if (!ParsePort(value, requestedPort)) {
      std::fprintf(err, "%s: --port '", platform::posix::settings::ProgramName());
      platform::posix::settings::PrintPlain(value, err);
      std::fprintf(err, "' is no port number: use 1, 2 or 3 (LPT1..LPT3)\n");
      return 2;
    }
  }
  // Reached only when no argument was refused, so a bad one after --help still ends with 2. Help
  // wins over version when both are given.
  if (help) {
    std::fprintf(out, kUsage, platform::posix::settings::ProgramName());
    platform::posix::settings::PrintEnvironmentHelp(out);
  } else if (version) {
    platform::posix::settings::PrintVersion(out);
  } else {
    return -1;
  }
  return 0;
}

int16_t RequestedPort() { return requestedPort; }

}  // namespace platform::posix::lines

namespace platform {

int16_t RequestedPortNumber() { return platform::posix::lines::RequestedPort(); }

}  // namespace platform
