// The unattended logger's host services: no screen and no keys, a line per
// event for whoever watches (on Linux standard output, which systemd puts
// into the journal), readiness and keep-alives for the supervisor, and an
// end asked for from outside (a signal). DOS has no such mode.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace platform {

// True when the program was started to run unattended (Linux: --service).
// The port is then the one RequestedPortNumber() names.
bool ServiceRequested();

// The port is claimed and set up, the folder checked and the run log
// begun: one line says so, and the supervisor learns that the service is
// ready. `todayFile` is the day file of today, whose events so far count in
// the status.
void ServiceReady(lpt::TextView dosFolder, lpt::TextView todayFile, int16_t portNumber, uint16_t base);

// Between two status reads: rests as long as the user asked, keeps the
// watchdog fed. False once the service has been asked to end; the poll
// then stops before its next read.
bool ServicePass();

// An event's line is on the disk in `dayFile`: its report line goes out and
// the status counts it.
void ServiceEventLogged(lpt::TextView reportText, lpt::TextView dayFile);

// Something that is no event but needs telling, one line where errors go:
// a warning for what is wrong (a line held high), a notice for what is
// well again (the line fallen).
void ServiceWarning(lpt::TextView text);
void ServiceNotice(lpt::TextView text);

// The end ServicePass announced: the run log's end, one last line with the
// events logged and why, exit code 0.
[[noreturn]] void ServiceEnd(uint32_t eventsLogged);

}  // namespace platform
