/*
 * Decides from the command line whether a screen program runs or ends at once, and prints the
 * help, version and refusal texts, most of which the service mode uses too. The texts share one
 * piece of state, the program's name, so it has to be taken from argv[0] before anything is
 * printed. Arguments are scanned to the end before help or version goes out, and a refusal ends
 * the scan. Settings from the environment are only described here, not read.
 */
#include "platform/posix/settings.h"

#include <cstring>

#include "platform/exitcodes.h"
#include "platform/posix/journal.h"
#include "platform/plaintext.h"

#ifndef LPT_VERSION
#error "LPT_VERSION comes from the build: project(... VERSION ...) in CMakeLists.txt"
#endif

namespace platform::posix::settings {
namespace {

// Points into argv[0] once taken, not at a copy; the literal stands in when no usable name was
// passed.
const char* programName = "lpt";

// A printf format with one %s for the name.
constexpr const char* kUsage =
    "Usage: %s [--help | --version]\n"
    "Takes no other arguments: the program is driven by keys (F10 ends it).\n"
    "\n";

// Written with fputs, not as a format: a percent sign in here would print as it stands, and a %s
// would not be filled in.
constexpr const char* kEnvironmentHelp =
    "Settings, from the environment:\n"
    "  LPT_BENCH=SETTINGS  use the simulated bench instead of the hardware.\n"
    "                      SETTINGS is a comma-separated list (empty: defaults):\n"
    "      ports=378,278,3BC         base addresses (hex) of LPT1..LPT3 in the BIOS\n"
    "                                table; 0 for an empty entry, none for no port\n"
    "                                (default 378)\n"
    "      plug=board|loopback|loopback-control|none\n"
    "                                what hangs on the ports (default board: the\n"
    "                                interface board, receiver on select line 14;\n"
    "                                loopback: D0..D4 to the inputs; loopback-\n"
    "                                control: D0, Strobe, Autofeed, Init, Select-In)\n"
    "      plug=loopback:FAULT:...   a loopback plug with faults: open=Dn (wire cut),\n"
    "                                short=Dm+Dn (wires touch), low=INPUT, high=INPUT\n"
    "                                (INPUT: Error, Select, PaperEnd, Ack, Busy)\n"
    "      plug=loopback-control:FAULT:...  the same, its wires named by their\n"
    "                                outputs: D0, Strobe, Autofeed, Init, SelectIn\n"
    "      clock=YYYY-MM-DDTHH:MM:SS the PC clock at start (default: local time)\n"
    "      storm=N                   random lightning, N events a minute on average\n"
    "      seed=N                    seed of the random lightning\n"
    "      control=PATH              FIFO of bench commands, one a line:\n"
    "                                strike STRENGTH [MS], error high|low,\n"
    "                                device SEL BYTE, status BYTE,\n"
    "                                freeze MS (the next port access hangs)\n"
    "  LPT_ACCESS=ppdev|direct|gpio  how real ports are reached (default ppdev\n"
    "                      through /dev/parportN, group lp; direct: ioperm as root\n"
    "                      on x86, root is given up right after; gpio: the port's\n"
    "                      17 lines on GPIO lines, LPT1 at 0A00h)\n"
    "  LPT_GPIO=CHIP:D0=N,...,Busy=N[,settle=US]  or the path of a file holding\n"
    "                      it (default /etc/lpt/gpio.conf): the GPIO line of each of\n"
    "                      D0..D7, Strobe, Autofeed, Init, SelectIn, Error, Select,\n"
    "                      PaperEnd, Ack, Busy for LPT_ACCESS=gpio\n"
    "  LPT_DRIVE_C=DIR     the directory that stands for drive C: (default $HOME);\n"
    "                      c:\\Zorodavi\\19990714.GEW is DIR/Zorodavi/19990714.GEW\n"
    "  LPT_TRACE=FILE[,max=MB]  a trace of every port access for a waveform\n"
    "                      viewer (VCD: the port's lines as pin levels; on the\n"
    "                      bench also the board and the receiver); at MB megabytes\n"
    "                      (default 100) the trace ends and the program goes on\n";

}  // namespace

// Puts out one byte at a time through Plain and adds no line end; `text` must not be null.
void PrintPlain(const char* text, FILE* to) {
  for (const char* p = text; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    std::fputc(platform::plaintext::Plain(static_cast<char>(c)), to);
  }
}

// Builds one line from its parts: an argument "foo" to stormlog gives "stormlog: unknown argument
// 'foo'; the program takes none. Try 'stormlog --help'." The exit code is returned, so a caller
// can refuse and leave in one statement.
int RefuseArgument(FILE* err, const char* what, const char* value, const char* rest) {
  // Under a service manager a refusal is an error.
  std::fprintf(err, "%s%s: %s", journal::Prefix(err, journal::Priority::kError), programName, what);
  // Null means there is nothing to quote, as when an option lacks its value.
  if (value != nullptr) {
    std::fputs(" '", err);
    // The value is the user's own text and may hold any byte, so it takes the filtered way out.
    PrintPlain(value, err);
    std::fputc('\'', err);
  }
  std::fprintf(err, "%s. Try '%s --help'.\n", rest, programName);
  return platform::kExitBadSetting;
}

// "/usr/bin/stormlog" becomes "stormlog". A null or empty argv[0] leaves the earlier name in
// place.
void TakeProgramName(const char* argv0) {
  if (argv0 == nullptr || *argv0 == '\0') return;
  const char* slash = std::strrchr(argv0, '/');
  programName = slash != nullptr ? slash + 1 : argv0;
}

void PrintEnvironmentHelp(FILE* out) { std::fputs(kEnvironmentHelp, out); }

void PrintVersion(FILE* out) { std::fprintf(out, "%s %s\n", programName, LPT_VERSION); }

// Returns -1 to go on, otherwise the exit code to end with.
int CheckArguments(int argc, char** argv, FILE* out, FILE* err) {
  // Comes first because a refusal in the loop already prints the name; argc may be 0.
  TakeProgramName(argc > 0 ? argv[0] : nullptr);
  bool help = false;
  bool version = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      // Only noted here, so "--help foo" is still refused and prints no help.
      help = true;
      continue;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      version = true;
      continue;
    }
    return RefuseArgument(err, "unknown argument", argv[i], "; the program takes none");
  }
  // With both options given, help wins and no version line is printed.
  if (help) {
    std::fprintf(out, kUsage, programName);
    PrintEnvironmentHelp(out);
  } else if (version) {
    PrintVersion(out);
  } else {
    // Negative, so it cannot be mistaken for an exit code: callers end on any result from 0 up.
    return -1;
  }
  return 0;
}

const char* ProgramName() { return programName; }

}  // namespace platform::posix::settings
