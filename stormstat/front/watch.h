// The headless alert for the journal: the day files followed as --follow
// does, one line per change of state and one a minute during a storm on
// standard output, the programs of --on-alert and --on-clear run beside,
// and MQTT fed where asked for. Ends on SIGTERM, SIGINT or SIGHUP.
#pragma once

#include <string>

#include "stormstat/front/options.h"
#include "stormstat/engine/stormalert.h"

namespace stormstat {

// The exit code: 0 after an ending signal, 2 for settings that cannot be
// used (a folder that is not there, a hook that cannot run, MQTT refused).
int RunWatch(const std::string& folder, const AlertOptions& options);

// The journal's line for a change, and the one of a minute in a storm.
std::string ChangeLine(const AlertChange& change, const AlertReport& report, const AlertSettings& settings);
std::string MinuteLine(const AlertReport& report);

}  // namespace stormstat
