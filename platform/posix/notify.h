// The service manager's notify protocol (systemd's sd_notify): readiness,
// a status text, watchdog keep-alives and the stop. Through libsystemd
// where the build found it; without it every call does nothing and
// Available() says so.
#pragma once

#include <cstdint>

namespace platform::posix::notify {

// Whether this build can notify at all.
bool Available();

// Reads what the manager asked for (NOTIFY_SOCKET, WATCHDOG_USEC): the
// keep-alive interval in microseconds, 0 when no watchdog watches.
uint64_t StartWatchdog();

void Ready(const char* status);
void Status(const char* status);
void Stopping();

// A keep-alive when half the watchdog's interval has passed since the
// last; `nowMicros` on the monotonic clock. Cheap when none is due.
void KeepAlive(uint64_t nowMicros);

}  // namespace platform::posix::notify
