// The service's host side. Signals that end it (TERM, INT, HUP) only ask
// for the end: the poll finishes the event it is collecting, writes its
// line, and leaves by ServiceEnd with exit code 0. The fatal ones keep the
// platform's handlers, which put the port back and record the run's end.
#include "platform/posix/service.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/hosttime.h"
#include "platform/portrequest.h"
#include "platform/posix/journal.h"
#include "platform/posix/notify.h"
#include "platform/posix/ports.h"
#include "platform/posix/programend.h"
#include "platform/posix/runlog.h"
#include "platform/posix/settings.h"
#include "platform/posix/terminal.h"
#include "platform/posix/textfiles.h"
#include "platform/posix/utf8.h"
#include "platform/program.h"
#include "platform/service.h"
#include "platform/textfile.h"

namespace platform::posix::service {
namespace {

constexpr int16_t kHighestPort = 3;
constexpr uint32_t kLongestRestMicros = 1000000;
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

int16_t port = 0;
const char* folder = nullptr;
uint32_t pollRestMicros = 0;
timespec nextLook{};  // the end of the rest under way
// The longest sleep on a port that tells its changes: keep-alives (half the
// watchdog's 30 s) and the run log's hourly record come in time.
constexpr int kEdgeWaitMs = 1000;
// Written by the signal handler and read by the poll, hence volatile sig_atomic_t. 0 means no end
// was asked for; with several signals the last one is named in the end line.
volatile sig_atomic_t endSignal = 0;

// What the status tells: the events of the day file last written to.
char dayFile[files::kMaxPathLength] = {};
// Includes events of earlier runs on the same day, as it is counted from the file;
// eventsSinceStart covers this run alone.
uint32_t eventsOfDay = 0;
uint32_t eventsSinceStart = 0;
// Until this is set, OnEnd prints no end line, so an end line does not appear without its start
// line.
bool started = false;  // the start line is out

constexpr const char* kUsage =
    "\n"
    "Unattended (for a service manager such as systemd, or by hand):\n"
    "  %s --service --port N [--folder DIR] [--poll-rest MICROSECONDS]\n"
    "  --port N      log from LPTN (1..3) without the port dialog; this stands for\n"
    "                the answer J to the printer warning: unplug any printer first.\n"
    "  --folder DIR  the folder of the day files and the run log (default\n"
    "                $LPT_DRIVE_C/Zorodavi); it must exist and may be written.\n"
    "  --poll-rest MICROSECONDS  rest between two status reads, 0..1000000\n"
    "                (default 0: none, as on the screen, at one core's cost; a\n"
    "                rest misses Error pulses shorter than it, and more on a busy\n"
    "                machine without real-time priority; the unit: fifo 1 and 500;\n"
    "                see stormlog(1)). With LPT_ACCESS=gpio the service sleeps\n"
    "                until Error's edge instead and takes no rest.\n"
    "No screen and no keys: a line per event on standard output\n"
    "(2026-12-25T19:03:47.340 strength 74 waits 1859), one at the start and one\n"
    "at the end; errors on standard error. SIGTERM, SIGINT and SIGHUP end it\n"
    "after the event being collected, exit code 0. Exit codes otherwise as on\n"
    "the screen: 2 a bad argument, 3/5 the folder, 10..13 the port, 3..6/101 a\n"
    "runtime stop.\n";

int Refuse(FILE* err, const char* what, const char* value) { return settings::RefuseArgument(err, what, value); }

bool ParsePort(const char* text, int16_t& number) {
  // The first character is tested first, so an empty text fails before text[1] is read. "2"
  // passes; "0", "4", "12" and "2x" do not, and number is then left as it was.
  if (text[0] < '1' || text[0] > '0' + kHighestPort || text[1] != '\0') return false;
  number = static_cast<int16_t>(text[0] - '0');
  return true;
}

// Accepts digits alone, so a sign, a space or a unit is refused; leading zeros are harmless.
// micros is written on success only.
bool ParseMicros(const char* text, uint32_t& micros) {
  if (*text == '\0') return false;
  uint64_t value = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(*c - '0');
    // Checked inside the loop: value is at most 1000000 before the next digit, so it cannot exceed
    // 10000009 and no length of input overflows it.
    if (value > kLongestRestMicros) return false;
  }
  micros = static_cast<uint32_t>(value);
  return true;
}

// "--name VALUE" or "--name=VALUE": the value, or nullptr when `argument`
// is not this option. `missing` is set when the value is not there.
const char* OptionValue(const char* name, int argc, char** argv, int& i, bool& missing) {
  const size_t length = std::strlen(name);
  const char* argument = argv[i];
  if (std::strcmp(argument, name) == 0) {
    if (i + 1 >= argc) {
      missing = true;
      // An empty string instead of nullptr, so that the caller enters this option's branch and
      // reports the missing value there, not as an unknown argument.
      return "";
    }
    return argv[++i];
  }
  // The '=' must follow the name directly: "--port=2" gives "2", while "--ports=2" is not this
  // option. "--port=" gives an empty value with missing still false.
  if (std::strncmp(argument, name, length) == 0 && argument[length] == '=') return argument + length + 1;
  return nullptr;
}

// Does nothing but store the number, which is allowed at any point of the interrupted code;
// ServicePass acts on it.
void OnEndRequest(int signalNumber) { endSignal = signalNumber; }

void CatchEndSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndRequest;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kEndSignals) {
    struct sigaction before {};
    sigaction(signalNumber, nullptr, &before);
    if (before.sa_handler != SIG_IGN) sigaction(signalNumber, &action, nullptr);
  }
  // The journal or a pipe that went away must not end the logger unseen.
  signal(SIGPIPE, SIG_IGN);
  term::WatchResumeWithoutTerminal();
}

constexpr long kNanosPerSecond = 1000000000L;

void AddNanos(timespec& at, long nanos) {
  at.tv_nsec += nanos;
  while (at.tv_nsec >= kNanosPerSecond) {
    at.tv_nsec -= kNanosPerSecond;
    ++at.tv_sec;
  }
}

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The looks keep their beat: each rest ends at a deadline one rest after
// the last, so the work of a pass and the kernel's lateness in waking do not
// add up to a longer gap between two status reads. A pass that ran past its
// deadline (an event collected) starts the beat afresh.
void RestUntilNextLook() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  AddNanos(nextLook, static_cast<long>(pollRestMicros) * 1000L);
  if (Before(nextLook, now)) {
    nextLook = now;
    AddNanos(nextLook, static_cast<long>(pollRestMicros) * 1000L);
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &nextLook, nullptr) == EINTR && endSignal == 0) {
  }
}

void SetRest() {
  clock_gettime(CLOCK_MONOTONIC, &nextLook);
  if (pollRestMicros == 0) return;
  // The kernel may stretch a sleep by the timer slack (50 us by default):
  // a tenth of the rest keeps the rest what was asked and lets the wake-ups
  // of a long rest be gathered.
  const unsigned long slackNanos = pollRestMicros * 100ul;
  prctl(PR_SET_TIMERSLACK, slackNanos > 0 ? slackNanos : 1ul, 0, 0, 0);
}

// "fifo 1", "rr 5" or "other" for the policy the service runs under (the
// unit's CPUSchedulingPolicy=); true for a real-time one.
bool SchedulingText(char* text, size_t size) {
  const int policy = sched_getscheduler(0);
  sched_param param{};
  sched_getparam(0, &param);
  if (policy == SCHED_FIFO || policy == SCHED_RR) {
    std::snprintf(text, size, "%s %d", policy == SCHED_FIFO ? "fifo" : "rr", param.sched_priority);
    return true;
  }
  std::snprintf(text, size, "other");
  return false;
}

// A rest lets the kernel choose when the poll looks again: without real-time
// priority a busy machine wakes it late and short pulses pass unseen; with
// it and no rest the poll keeps a core from every other task.
void NoteSchedulingRisk(bool realtime) {
  if (pollRestMicros != 0 && !realtime) {
    std::fprintf(stderr, "%s: note: poll rest %u us without real-time priority: on a busy machine the poll may "
                 "wake too late for short pulses (the unit's CPUSchedulingPolicy=fifo avoids it; see stormlog(1))\n",
                 settings::ProgramName(), static_cast<unsigned>(pollRestMicros));
  } else if (pollRestMicros == 0 && realtime) {
    std::fprintf(stderr, "%s: note: poll rest 0 at real-time priority keeps a core from every other task; "
                 "give a rest (--poll-rest 500)\n", settings::ProgramName());
  }
  std::fflush(stderr);
}

// One line to a stream, code page 437 as UTF-8, control codes as '?',
// flushed at once: under a service manager each line is a journal entry, at
// `priority`.
void PutLine(FILE* to, journal::Priority priority, lpt::TextView text) {
  char line[lpt::kMaxTextLength * 3 + 64] = "";
  size_t length = 0;
  for (const char* p = journal::Prefix(to, priority); *p != '\0' && length + 1 < sizeof line; ++p) line[length++] = *p;
  line[length] = '\0';
  utf8::AppendCp437(text, true, line, sizeof line, length);
  std::fputs(line, to);
  std::fputc('\n', to);
  std::fflush(to);
}

// Event lines in a day file: every line but the header.
uint32_t CountEventLines(const char* path) {
  // O_NONBLOCK keeps the open from waiting for a writer should the path be a FIFO.
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return 0;
  char buffer[65536];
  uint32_t lines = 0;
  bool first = true;
  bool header = false;
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) {
    // The header can stand only at the start of the file, so later blocks are not looked at for
    // it.
    if (first) header = got >= 5 && std::memcmp(buffer, "Datum", 5) == 0;
    first = false;
    for (ssize_t i = 0; i < got; ++i) lines += buffer[i] == '\n' ? 1u : 0u;
  }
  close(fd);
  // A header and three events are four line feeds, giving 3; without a header the four would all
  // be events. The test for lines > 0 keeps an unfinished header from wrapping the unsigned count.
  return header && lines > 0 ? lines - 1 : lines;
}

// Ready goes out once, from ServiceReady; ServiceEventLogged sends the later updates.
void SendStatus(bool ready) {
  const char* name = std::strrchr(dayFile, '/');
  char status[320];
  // The file name is cut at 200 characters, which leaves ample room in status for the words and
  // both counts.
  std::snprintf(status, sizeof status, "%u event%s in %.200s, %u since start", eventsOfDay, eventsOfDay == 1 ? "" : "s",
                name != nullptr ? name + 1 : dayFile, eventsSinceStart);
  if (ready) {
    notify::Ready(status);
  } else {
    notify::Status(status);
  }
}

void EndLine(const char* reason) {
  std::fprintf(stdout, "%s: ended by %s, %u event%s logged\n", settings::ProgramName(), reason, eventsSinceStart,
               eventsSinceStart == 1 ? "" : "s");
  std::fflush(stdout);
}

// A runtime stop (or another end from inside): its report where errors go,
// the last line where the events went.
void OnEnd(int exitCode, const char* reportLine) {
  if (reportLine != nullptr) {
    std::fputs(journal::Prefix(stderr, exitCode != 0 ? journal::Priority::kError : journal::Priority::kInfo), stderr);
    std::fputs(reportLine, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
  }
  notify::Stopping();
  if (!started) return;  // refused before it began: the error line says it all
  char reason[48];
  if (exitCode == 0) {
    std::snprintf(reason, sizeof reason, "the program");
  } else {
    std::snprintf(reason, sizeof reason, "exit code %d", exitCode);
  }
  EndLine(reason);
}

}  // namespace

// message is written only when the result is false. A PC with no ports is refused here too: with
// count 0, port 1 gives "there is no LPT1 (0 ports listed)". Call it after CheckArguments has set
// port.
bool RequestedPortListed(char* message, size_t size) {
  const uint8_t count = ports::Count();
  if (port <= count && ports::Base(static_cast<uint8_t>(port)) != 0) return true;
  if (port <= count) {
    std::snprintf(message, size, "--port %d: LPT%d has no address (an empty entry of the port table)", port, port);
  } else {
    std::snprintf(message, size, "--port %d: there is no LPT%d (%u port%s listed)", port, port,
                  static_cast<unsigned>(count), count == 1 ? "" : "s");
  }
  return false;
}

// A plain search without parsing: "--service" counts at any position, even where it would be
// another option's value.
bool Asked(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--service") == 0) return true;
  }
  return false;
}

void PrintUsage(FILE* out) { std::fprintf(out, kUsage, settings::ProgramName()); }

// Returns -1 when the service is to run, otherwise the exit code: 0 after help or version, 2 after
// a refusal. The name is taken first because Refuse prints it, and the settings are reset so that
// a second call does not see options of the first as given twice.
int CheckArguments(int argc, char** argv, FILE* out, FILE* err) {
  settings::TakeProgramName(argc > 0 ? argv[0] : nullptr);
  port = 0;
  folder = nullptr;
  pollRestMicros = 0;
  bool help = false;
  bool version = false;
  // Needed because 0 is a valid rest, so the value cannot show whether the option was given; port
  // and folder have 0 and nullptr for that.
  bool restGiven = false;
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    bool missing = false;
    const char* value = nullptr;
    if (std::strcmp(argument, "--service") == 0) continue;
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
      help = true;
    } else if (std::strcmp(argument, "--version") == 0) {
      version = true;
    } else if ((value = OptionValue("--port", argc, argv, i, missing)) != nullptr) {
      if (missing) return Refuse(err, "--port needs a port number, 1 to 3", nullptr);
      if (port != 0) return Refuse(err, "--port is given twice", nullptr);
      if (!ParsePort(value, port)) return Refuse(err, "--port: use 1, 2 or 3 (LPT1..LPT3), not", value);
    } else if ((value = OptionValue("--folder", argc, argv, i, missing)) != nullptr) {
      if (missing || *value == '\0') return Refuse(err, "--folder needs a directory", nullptr);
      if (folder != nullptr) return Refuse(err, "--folder is given twice", nullptr);
      // Keeps at least 32 bytes of a path buffer free behind the folder.
      if (std::strlen(value) >= files::kMaxPathLength - 32) return Refuse(err, "--folder: the name is too long", nullptr);
      folder = value;
    } else if ((value = OptionValue("--poll-rest", argc, argv, i, missing)) != nullptr) {
      if (missing) return Refuse(err, "--poll-rest needs a number of microseconds, 0 to 1000000", nullptr);
      if (restGiven) return Refuse(err, "--poll-rest is given twice", nullptr);
      restGiven = true;
      if (!ParseMicros(value, pollRestMicros)) {
        return Refuse(err, "--poll-rest: use whole microseconds 0 to 1000000, not", value);
      }
    } else {
      return Refuse(err, "unknown argument", argument);
    }
  }
  // Answered after the loop, so a bad argument is refused even beside --help, and before the port
  // check, so help and version need no --port. Help wins over version.
  if (help) {
    PrintUsage(out);
    return 0;
  }
  if (version) {
    settings::PrintVersion(out);
    return 0;
  }
  if (port == 0) return Refuse(err, "--service needs --port N (1..3): there is no dialog to choose one", nullptr);
  return -1;
}

int16_t Port() { return port; }
const char* Folder() { return folder; }

// Call after CheckArguments has returned -1, since the folder and the rest come from there.
// CatchEndSignals must follow InstallSignalHandlers so that TERM, INT and HUP ask for the end and
// do not cut an event short.
void PrepareToRun() {
  files::PlaceRequiredFolder(folder);
  program::InstallSignalHandlers();
  CatchEndSignals();
  SetRest();
  program::SetEndHook(OnEnd);
}

}  // namespace platform::posix::service

namespace platform {

using namespace platform::posix;

bool ServiceRequested() { return service::port != 0; }

int16_t RequestedPortNumber() { return service::port; }

void ServiceReady(lpt::TextView dosFolder, lpt::TextView todayFile, int16_t portNumber, uint16_t base) {
  char where[files::kMaxPathLength] = "?";
  files::MapDosPath(dosFolder, files::DriveCDirectory(), where, sizeof where);
  files::MapDosPath(todayFile, files::DriveCDirectory(), service::dayFile, sizeof service::dayFile);
  service::eventsOfDay = service::CountEventLines(service::dayFile);
  service::eventsSinceStart = 0;
  const uint64_t watchdog = notify::StartWatchdog();
  std::fprintf(stdout, "%s: logging LPT%d (%Xh, %s) into ", settings::ProgramName(), portNumber,
               static_cast<unsigned>(base), ports::Active().name);
  settings::PrintPlain(where, stdout);
  char scheduling[32];
  const bool realtime = service::SchedulingText(scheduling, sizeof scheduling);
  if (ports::Active().edges != nullptr) {
    std::fprintf(stdout, "; waits on Error's edges; scheduling %s; ", scheduling);
  } else {
    std::fprintf(stdout, "; poll rest %u us; scheduling %s; ", static_cast<unsigned>(service::pollRestMicros),
                 scheduling);
  }
  if (!notify::Available()) {
    std::fputs("no notify (built without libsystemd)\n", stdout);
  } else if (watchdog == 0) {
    std::fputs("no watchdog\n", stdout);
  } else {
    std::fprintf(stdout, "watchdog %.3g s\n", static_cast<double>(watchdog) / 1e6);
  }
  std::fflush(stdout);
  service::NoteSchedulingRisk(realtime);
  service::started = true;
  service::SendStatus(true);
}

bool ServicePass() {
  const StatusEdges* edges = ports::Active().edges;
  const int edgeFd = edges != nullptr ? edges->fd() : -1;
  if (edgeFd >= 0) {
    // The port tells Error's changes: sleep until one, a signal (poll is
    // never restarted after a handler) or the next look at the keep-alives.
    if (!edges->waiting()) {
      pollfd edge = {edgeFd, POLLIN, 0};
      poll(&edge, 1, service::kEdgeWaitMs);
    }
  } else if (service::pollRestMicros != 0) {
    service::RestUntilNextLook();
  }
  notify::KeepAlive(platform::HostMicros());
  return service::endSignal == 0;
}

void ServiceEventLogged(lpt::TextView reportText, lpt::TextView dayFile) {
  service::PutLine(stdout, journal::Priority::kInfo, reportText);
  char path[files::kMaxPathLength];
  if (files::MapDosPath(dayFile, files::DriveCDirectory(), path, sizeof path) == kDosOk &&
      std::strcmp(path, service::dayFile) != 0) {
    // A new day: its file holds this event already.
    std::memcpy(service::dayFile, path, sizeof path);
    service::eventsOfDay = service::CountEventLines(path);
  } else {
    ++service::eventsOfDay;
  }
  ++service::eventsSinceStart;
  service::SendStatus(false);
}

void ServiceWarning(lpt::TextView text) { service::PutLine(stderr, journal::Priority::kWarning, text); }

void ServiceNotice(lpt::TextView text) { service::PutLine(stderr, journal::Priority::kNotice, text); }

void ServiceEnd(uint32_t) {
  files::StopOnFailedSync();
  char reason[32];
  std::snprintf(reason, sizeof reason, "signal %s", runlog::SignalName(service::endSignal));
  runlog::End(reason);
  notify::Stopping();
  program::SetEndHook(nullptr);
  service::EndLine(reason);
  program::End(0, nullptr);
}

}  // namespace platform
