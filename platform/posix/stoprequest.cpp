// Stop requests on Linux: the ending signals set a flag instead, once; the
// handlers they had (which give the terminal and the port back and end the
// program by the signal) come back with the first, for a second one.
#include "platform/stoprequest.h"

#include <signal.h>

namespace platform {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kStopSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];

struct sigaction before[kStopSignalCount];
bool caught[kStopSignalCount] = {};
volatile sig_atomic_t stopRequested = 0;

void OnStopSignal(int) {
  stopRequested = 1;
  for (int i = 0; i < kStopSignalCount; ++i) {
    if (caught[i]) sigaction(kStopSignals[i], &before[i], nullptr);  // async-signal-safe
  }
}

}  // namespace

void CatchStopRequests() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kStopSignalCount; ++i) sigaddset(&action.sa_mask, kStopSignals[i]);
  for (int i = 0; i < kStopSignalCount; ++i) {
    sigaction(kStopSignals[i], nullptr, &before[i]);
    // A signal ignored by the parent (nohup) stays ignored.
    caught[i] = before[i].sa_handler != SIG_IGN;
    if (caught[i]) sigaction(kStopSignals[i], &action, nullptr);
  }
}

bool StopRequested() { return stopRequested != 0; }

}  // namespace platform
