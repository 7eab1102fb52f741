/*
 * Turns the command line into a port number and a pass count, kept in two file-wide variables, or
 * into an exit code that ends the program at once. CheckArguments goes through the arguments once,
 * has ParsePort and ParsePasses check the values, and stops at the first bad one. The accessors at
 * the end only read what it stored, so it must run before them; until then they give the defaults,
 * port 0 and one pass.
 */
#include "platform/posix/reportarguments.h"

#include <cstring>

#include "platform/exitcodes.h"

#include "platform/portrequest.h"
#include "platform/posix/settings.h"

namespace platform::posix::report {
namespace {

constexpr int16_t kHighestPort = 3;  // the BIOS table lists LPT1..LPT3

// The refusal message for --repeat spells this limit out, so both must change together.
constexpr uint32_t kMostPasses = 1000000000;

int16_t requestedPort = 0;
// 0 stands for repeating until stopped, so the default has to be 1.
uint32_t requestedPasses = 1;

// Used as a printf format whose one %s takes the program name: any other percent sign in the text
// must be doubled.
constexpr const char* kUsage =
    "Usage: %s [--port N] [--repeat N] [--help | --version]\n"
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
    "  --repeat N the plug's line checks N times (0: until Ctrl-C or a signal),\n"
    "             a progress line on a terminal, then per line how often it\n"
    "             failed and how: wiggle the cable to find a loose wire. Exit\n"
    "             code 1 when any pass failed.\n"
    "\n";

// 1..3 as a single digit; anything else is refused.
bool ParsePort(const char* text, int16_t& port) {
  // An empty text fails the first range test, so text[1] is read only when a digit stands before
  // it; "12" and "01" are refused for their second character.
  if (text == nullptr || text[0] < '1' || text[0] > '0' + kHighestPort || text[1] != '\0') return false;
  port = static_cast<int16_t>(text[0] - '0');
  return true;
}

// A decimal count 0..kMostPasses.
bool ParsePasses(const char* text, uint32_t& passes) {
  if (text == nullptr || *text == '\0') return false;
  uint64_t value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(*c - '0');
    // Tested after every digit, so value is at most 1000000000 before the next one and ten times
    // that plus 9 still fits 64 bits; however long the text, it cannot wrap round.
    if (value > kMostPasses) return false;
  }
  passes = static_cast<uint32_t>(value);
  return true;
}

int Refuse(FILE* err, const char* what) { return platform::posix::settings::RefuseArgument(err, what); }

}  // namespace

int CheckArguments(int argc, char** argv, FILE* out, FILE* err) {
  platform::posix::settings::TakeProgramName(argc > 0 ? argv[0] : nullptr);
  requestedPort = 0;
  requestedPasses = 1;
  bool help = false;
  bool version = false;
  bool portGiven = false;
  bool repeatGiven = false;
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
    bool repeat = false;
    if (std::strcmp(argument, "--port") == 0 || std::strcmp(argument, "--repeat") == 0) {
      // Only the two exact names get here, so their third character, 'p' or 'r', tells them apart.
      repeat = argument[2] == 'r';
      if (i + 1 >= argc) return Refuse(err, repeat ? "--repeat needs a number of passes (0: until stopped)"
                                                   : "--port needs a port number, 1 to 3");
      // The next argument is taken whatever it looks like: "--port --help" hands "--help" to
      // ParsePort, which refuses it.
      value = argv[++i];
    } else if (std::strncmp(argument, "--port=", 7) == 0) {
      value = argument + 7;
    } else if (std::strncmp(argument, "--repeat=", 9) == 0) {
      repeat = true;
      value = argument + 9;
    } else {
      return platform::posix::settings::RefuseArgument(err, "unknown argument", argument);
    }
    if (repeat) {
      if (repeatGiven) return Refuse(err, "--repeat is given twice");
      repeatGiven = true;
      if (!ParsePasses(value, requestedPasses)) {
        return platform::posix::settings::RefuseArgument(err, "--repeat", value,
                                                         " is no number of passes: use 0 (until stopped) to 1000000000");
      }
      continue;
    }
    if (portGiven) return Refuse(err, "--port is given twice");
    portGiven = true;
    if (!ParsePort(value, requestedPort)) {
      return platform::posix::settings::RefuseArgument(err, "--port", value,
                                                       " is no port number: use 1, 2 or 3 (LPT1..LPT3)");
    }
  }
  // Reached only when every argument was accepted, so "--help --port 9" is still refused; with
  // both flags set, help wins over version.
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

}  // namespace platform::posix::report

namespace platform {

int16_t RequestedPortNumber() { return platform::posix::report::RequestedPort(); }
uint32_t RequestedPasses() { return platform::posix::report::requestedPasses; }

}  // namespace platform
