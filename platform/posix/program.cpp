#include "platform/program.h"

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/exitcodes.h"
#include "platform/hostports.h"
#include "platform/plaintext.h"
#include "platform/portaccess.h"
#include "platform/posix/ports.h"
#include "platform/posix/programend.h"
#include "platform/posix/runlog.h"
#include "platform/posix/settings.h"
#include "platform/posix/speakerdevice.h"
#include "platform/posix/syncer.h"
#include "platform/posix/terminal.h"
#include "platform/posix/textfiles.h"
#include "platform/posix/utf8.h"
#include "platform/trace/porttrace.h"

namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP, SIGXCPU, SIGXFSZ};

// A stack of its own for the handler, so that even a stack overflow gives
// the terminal back.
alignas(16) char signalStack[64 * 1024];

// The port as the program found it, written back by a signal that ends the
// program before the program could.
struct PortForInterrupt {
  uint16_t controlPort;
  uint8_t control;
  uint16_t dataPort;
  uint8_t data;
};
PortForInterrupt portForInterrupt{};
volatile sig_atomic_t portKept = 0;

void RestoreKeptPort() {
  if (portKept == 0) return;
  portKept = 0;
  // The trace's writer is no place to go from a signal handler: it ends first.
  platform::trace::Stop();
  const platform::PortBackend& backend = platform::posix::ports::Active();
  platform::hostports::Write(backend, portForInterrupt.controlPort, portForInterrupt.control);
  platform::hostports::Write(backend, portForInterrupt.dataPort, portForInterrupt.data);
}

void OnEndingSignal(int signalNumber) {
  const int savedErrno = errno;
  platform::posix::speaker::EmergencyOff();
  platform::posix::term::EmergencyRestore();
  RestoreKeptPort();
  platform::posix::runlog::EndFromSignal(signalNumber);
  platform::posix::ports::Release();
  // SA_RESETHAND gave the signal its default action back: raised again, it
  // ends the program on return as the parent expects from it (130 for
  // Ctrl-C in a shell).
  raise(signalNumber);
  errno = savedErrno;
}

void OnExit() { platform::posix::term::Finish(nullptr); }

platform::posix::program::EndHook endHook = nullptr;

// Said after the program's own words about a machine without a port: where
// the kernel would list one, and how to try the programs without.
constexpr const char* kNoPortNote =
    "no /dev/parport* and no port in /proc/sys/dev/parport: load parport_pc and ppdev "
    "(sudo modprobe parport_pc ppdev), or use LPT_BENCH=ports=378,plug=loopback to try the bench";
const char* endNote = nullptr;

}  // namespace

namespace platform::posix::program {

void InstallSignalHandlers() {
  stack_t stack{};
  stack.ss_sp = signalStack;
  stack.ss_size = sizeof signalStack;
  sigaltstack(&stack, nullptr);

  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  action.sa_flags = SA_RESETHAND | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : kEndSignals) sigaddset(&action.sa_mask, signalNumber);
  for (int signalNumber : kEndSignals) {
    // A signal ignored by the parent (nohup) stays ignored.
    struct sigaction before {};
    sigaction(signalNumber, nullptr, &before);
    if (before.sa_handler != SIG_IGN) sigaction(signalNumber, &action, nullptr);
  }
  for (int signalNumber : kFatalSignals) sigaction(signalNumber, &action, nullptr);
  // Should anything call exit() on its own, the terminal still comes back.
  std::atexit(OnExit);
}

void SetEndHook(EndHook hook) { endHook = hook; }

void End(int exitCode, const char* reportLine) {
  // What was written reaches the medium before the program is gone.
  platform::posix::syncer::Finish();
  if (endHook != nullptr) {
    const EndHook hook = endHook;
    endHook = nullptr;
    hook(exitCode, reportLine);
    reportLine = nullptr;
  }
  platform::posix::speaker::EmergencyOff();
  platform::posix::term::Finish(reportLine);
  platform::posix::ports::Release();
  std::fflush(nullptr);
  if (endNote != nullptr) std::fprintf(stderr, "%s: %s\n", platform::posix::settings::ProgramName(), endNote);
  std::exit(exitCode);
}

void EndOnInputEnded() {
  char line[128];
  std::snprintf(line, sizeof line, "%s: the keyboard input has ended", platform::posix::settings::ProgramName());
  End(platform::kExitFailed, line);
}

}  // namespace platform::posix::program

namespace platform {

void EndProgram(uint8_t exitCode) { platform::posix::program::End(exitCode, nullptr); }

// The bench's empty table is the one its settings asked for.
void TellNoPort() {
  if (platform::posix::ports::Simulation() == nullptr) endNote = kNoPortNote;
}

void KeepPortForInterrupt(uint16_t controlPort, uint8_t control, uint16_t dataPort, uint8_t data) {
  portKept = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);  // the handler never sees half the bytes
  portForInterrupt = {controlPort, control, dataPort, data};
  std::atomic_signal_fence(std::memory_order_seq_cst);
  portKept = 1;
}

void ForgetPortForInterrupt() { portKept = 0; }

bool TakeResumedAfterStop() { return platform::posix::term::TakeResumed(); }

void RuntimeStop(uint16_t errorNumber, lpt::TextView step) {
  // "Runtime error 3 at create /home/u/Zorodavi/19990714.GEW."
  char line[platform::posix::files::kMaxPathLength + 320];
  size_t length = static_cast<size_t>(std::snprintf(line, sizeof line, "Runtime error %u at ",
                                                     static_cast<unsigned>(errorNumber)));
  // The core names the step it was at; the sync that failed before it ran
  // off the poll path and is what the user must know.
  if (platform::posix::files::SyncFailureTold()) step = "sync";
  platform::posix::utf8::AppendCp437(step, true, line, sizeof line, length);
  const char* path = platform::posix::files::LastPath();
  if (path[0] != '\0') {
    if (step.length > 0) platform::posix::utf8::AppendCodePoint(' ', line, sizeof line, length);
    // The path is UTF-8 already; only control bytes are kept off the terminal,
    // and room for the full stop stays.
    platform::plaintext::AppendPlain(path, line, sizeof line - 1, length);
  }
  platform::posix::utf8::AppendCodePoint('.', line, sizeof line, length);
  char reason[16];
  std::snprintf(reason, sizeof reason, "stop %u", static_cast<unsigned>(errorNumber));
  platform::posix::runlog::End(reason);
  platform::posix::program::End(errorNumber, line);
}

}  // namespace platform
