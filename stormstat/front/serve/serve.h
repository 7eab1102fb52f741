// stormstat --serve: the live page and the reports on the web, until a
// signal ends it.
#pragma once

#include "stormstat/front/options.h"

namespace stormstat {

// The exit code: 0 after SIGTERM or SIGINT, 2 when it cannot start.
int RunServe(const Options& options);

}  // namespace stormstat
