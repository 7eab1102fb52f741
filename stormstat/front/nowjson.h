// "Now" in JSON, one form for the web's /api/now and MQTT's rates: the
// alert's state, the counts, the last strike and the countdown, all from
// the engine's one report. Each adds only what it alone carries.
#pragma once

#include <nlohmann/json.hpp>

#include "stormstat/engine/stormalert.h"

namespace stormstat {

// state, last_minute, last_10_minutes, last_hour, today, last_strike,
// seconds_since_last (null before any strike) and all_clear_in (null
// outside a storm).
nlohmann::json NowFields(const AlertReport& report);

}  // namespace stormstat
