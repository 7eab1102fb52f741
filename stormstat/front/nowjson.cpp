/*
 * Turns the alert's report into a JSON object whose keys are the same every time: a figure without
 * a value is null, not left out.
 */
#include "stormstat/front/nowjson.h"

#include <string>

#include "stormstat/lib/truetime.h"

namespace stormstat {

nlohmann::json NowFields(const AlertReport& report) {
  using nlohmann::json;
  // An allClearIn of 0 is still a countdown; only a negative one becomes null.
  return {
      {"state", std::string(AlertStateName(report.state))},
      {"last_minute", report.lastMinute},
      {"last_10_minutes", report.last10Minutes},
      {"last_hour", report.lastHour},
      {"today", report.today},
      {"last_strike", report.anyStrike ? json(IsoWithOffset(report.lastStrike)) : json(nullptr)},
      {"seconds_since_last", report.anyStrike ? json(report.secondsSinceLast) : json(nullptr)},
      {"all_clear_in", report.allClearIn >= 0 ? json(report.allClearIn) : json(nullptr)},
  };
}

}  // namespace stormstat
