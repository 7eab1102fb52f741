// Which clock the Linux platform's date and time come from: the clock of
// the simulated PC the port set-up put in place (the bench's), else the
// host's local time.
#pragma once

#include "platform/hostports.h"

namespace platform::posix::clock {

const platform::hostports::ClockSource& Source();

// True while the host's clock is read (no simulated PC's).
bool ReadsHost();

}  // namespace platform::posix::clock
