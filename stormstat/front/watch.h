// The headless alert for the journal: the live engine and the alert's
// voice (front/alerts/voice.h) alone, until SIGTERM, SIGINT or SIGHUP.
#pragma once

#include <string>

#include "stormstat/front/alerts/voice.h"
#include "stormstat/front/options.h"

namespace stormstat {

// The exit code: 0 after an ending signal, 2 for settings that cannot be
// used (a folder that is not there, a hook that cannot run, MQTT refused).
int RunWatch(const std::string& folder, const AlertOptions& options);

}  // namespace stormstat
