/*
 * Sends state lines to the service manager, or nothing when built without libsystemd.
 * StartWatchdog sets the pace that KeepAlive follows; until it has found a watchdog, KeepAlive
 * returns at once.
 */
#include "platform/posix/notify.h"

#include <cstdio>

#ifdef LPT_HAVE_SYSTEMD
#include <systemd/sd-daemon.h>
#endif

namespace platform::posix::notify {
namespace {

uint64_t keepAliveEvery = 0;
uint64_t nextKeepAlive = 0;

#ifdef LPT_HAVE_SYSTEMD
void Send(const char* state) { sd_notify(0, state); }
#else
void Send(const char*) {}
#endif

void SendWith(const char* prefix, const char* status) {
  char message[512];
  // A long status is cut to fit the buffer, still terminated.
  std::snprintf(message, sizeof message, "%sSTATUS=%s", prefix, status);
  Send(message);
}

}  // namespace

#ifdef LPT_HAVE_SYSTEMD
bool Available() { return true; }

uint64_t StartWatchdog() {
  uint64_t interval = 0;
  if (sd_watchdog_enabled(0, &interval) <= 0) interval = 0;
  // Twice an interval, as the manager's documentation advises.
  keepAliveEvery = interval / 2;
  // Makes the first KeepAlive due immediately.
  nextKeepAlive = 0;
  return interval;
}
#else
bool Available() { return false; }
uint64_t StartWatchdog() { return 0; }
#endif

void Ready(const char* status) { SendWith("READY=1\n", status); }
void Status(const char* status) { SendWith("", status); }
void Stopping() { Send("STOPPING=1"); }

void KeepAlive(uint64_t nowMicros) {
  if (keepAliveEvery == 0 || nowMicros < nextKeepAlive) return;
  // Counted from now, not from the missed due time, so a late call sends one message and no burst.
  nextKeepAlive = nowMicros + keepAliveEvery;
  Send("WATCHDOG=1");
}

}  // namespace platform::posix::notify
