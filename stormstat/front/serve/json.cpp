#include "stormstat/front/serve/json.h"

#include <nlohmann/json.hpp>

#include "stormstat/front/nowjson.h"
#include "stormstat/lib/report.h"
#include "stormstat/lib/truetime.h"

namespace stormstat::serve {
namespace {

using nlohmann::json;

json EventJson(TrueMillis at, int strength) { return {{"time", IsoWithOffset(at)}, {"strength", strength}}; }

}  // namespace

std::string NowJson(const NowState& now) {
  json recent = json::array();
  for (const Strike& strike : now.recent) recent.push_back(EventJson(strike.at, strike.strength));
  json document = NowFields(now.report);
  document.update({
      {"file", now.file},
      {"bad_lines", now.badLines},
      // Beyond the counts: what the page draws.
      {"file_seen", now.fileSeen},
      {"logger", now.logger == LoggerState::Unknown ? json(nullptr)
                 : json(now.logger == LoggerState::Running ? "running" : "down")},
      {"logger_silent", now.loggerSilent},
      {"time", IsoWithOffset(now.now)},
      {"recent", recent},
      {"per_minute", now.perMinute},
      {"hours", now.hours},
      {"zone", now.zone},
      {"clear_after_seconds", now.clearAfterSeconds},
      {"leaving", {{"last_minute", now.leaving[0]}, {"last_10_minutes", now.leaving[1]}, {"last_hour", now.leaving[2]}}},
  });
  return document.dump();
}

std::string StrikeJson(const Strike& strike) {
  json document = EventJson(strike.at, strike.strength);
  document["seq"] = strike.seq;
  return document.dump();
}

std::string DaysJson(const std::vector<DaySummary>& days) {
  json rows = json::array();
  for (const DaySummary& day : days) {
    const bool any = day.events > 0;
    rows.push_back({
        {"date", IsoDate(day.date)},
        {"events", day.events},
        {"first", any ? json(MinuteText(day.first)) : json(nullptr)},
        {"last", any ? json(MinuteText(day.last)) : json(nullptr)},
        {"max_strength", any ? json(day.maxStrength) : json(nullptr)},
        {"mean_strength", any ? json(static_cast<double>(day.strengthSum) / static_cast<double>(day.events))
                              : json(nullptr)},
        {"busiest_10_minutes",
         any ? json({{"start", MinuteText(static_cast<uint32_t>(day.busiest.startMinute) * kMillisPerMinute)},
                     {"events", day.busiest.events}})
             : json(nullptr)},
        {"hours", day.hours},
    });
  }
  return json({{"days", rows}}).dump();
}

std::string StormsJson(const std::vector<Storm>& storms) {
  json rows = json::array();
  for (const Storm& storm : storms) {
    rows.push_back({{"start", IsoWithOffset(storm.start.at)},
                    {"end", IsoWithOffset(storm.end.at)},
                    {"strikes", storm.events},
                    {"strongest", storm.strongest}});
  }
  return json({{"storms", rows}}).dump();
}

}  // namespace stormstat::serve
