#include "stormstat/front/serve/json.h"

#include <nlohmann/json.hpp>

#include "stormstat/front/nowjson.h"
#include "stormstat/lib/clock.h"
#include "stormstat/lib/report.h"
#include "stormstat/lib/truetime.h"

namespace stormstat::serve {
namespace {

using nlohmann::json;

const char* RecordName(DayRecord record) {
  switch (record) {
    case DayRecord::Recorded: return "recorded";
    case DayRecord::Partly: return "partly recorded";
    case DayRecord::NotRecorded: return "not recorded";
    case DayRecord::NoFile: break;
  }
  return "unknown";
}

json EventJson(TrueMillis at, int strength) { return {{"time", IsoWithOffset(at)}, {"strength", strength}}; }

// The days back from today whose times the live page may show: its last
// storm is of the last week, its strikes since yesterday.
constexpr int32_t kDaysThePageShows = 8;

// The second passes of the autumn's repeated hour over those days, for the
// page to mark the times in them as the reports do: the page's clock
// times carry no offset.
json SecondPasses(TrueMillis now, uint64_t todaysStrikes) {
  json passes = json::array();
  const LocalTime local = LocalOf(now);
  // The clock set back since: an offset larger then than now (the changes
  // are months apart). Nearly always not, and found in one look.
  const TrueMillis before = now - TrueMillis{kDaysThePageShows + 1} * kMillisPerDay;
  if (LocalOf(before).offsetSeconds <= local.offsetSeconds) return passes;
  const int32_t today = DayNumber(local.date);
  for (int32_t day = today - kDaysThePageShows; day <= today; ++day) {
    TrueMillis from = 0, to = 0;
    const Date date = DateOfDayNumber(day);
    if (!SecondPassSpan(date, from, to) || from > now) continue;
    passes.push_back({{"from", IsoWithOffset(from)}, {"to", IsoWithOffset(to)}, {"note", SecondPassNote(date)}});
    // Today's strikes in it, for the page's hours to tell the passes apart.
    if (day == today) passes.back()["strikes"] = todaysStrikes;
  }
  return passes;
}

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
  // Only around an autumn change: every other answer stays as it was.
  json passes = SecondPasses(now.now, now.secondPassStrikes);
  if (!passes.empty()) document["second_pass"] = std::move(passes);
  return document.dump();
}

std::string StrikeJson(const Strike& strike) {
  json document = EventJson(strike.at, strike.strength);
  document["seq"] = strike.seq;
  return document.dump();
}

std::string DaysJson(const DayList& list) {
  json rows = json::array();
  for (const DayListRow& row : list.rows) {
    const char* record = RecordName(row.cover.record);
    if (!row.day) {
      // Known quiet: none; not recorded or not known: nobody can say.
      const bool quiet = row.cover.record == DayRecord::Recorded || row.cover.record == DayRecord::Partly;
      rows.push_back({{"date", IsoDate(row.from)}, {"file", row.text == "file not read"}, {"record", record},
                      {"says", row.text}, {"events", quiet ? json(0) : json(nullptr)}});
      continue;
    }
    const DaySummary& day = *row.day;
    const bool any = day.events > 0;
    // The pass the reader found: the later of a repeated hour's two, or
    // the earlier.
    const auto at = [&](uint32_t millis, bool secondPass) {
      return json(IsoWithOffset(secondPass ? TrueOfLocal(day.date, millis, INT64_MAX)
                                           : TrueOfLocalAfter(day.date, millis, INT64_MIN)));
    };
    rows.push_back({
        {"date", IsoDate(day.date)},
        {"file", true},
        {"record", record},
        {"events", day.events},
        {"first", any ? at(day.first, day.firstSecondPass) : json(nullptr)},
        {"last", any ? at(day.last, day.lastSecondPass) : json(nullptr)},
        {"max_strength", any ? json(day.maxStrength) : json(nullptr)},
        {"mean_strength", any ? json(static_cast<double>(day.strengthSum) / static_cast<double>(day.events))
                              : json(nullptr)},
        {"busiest_10_minutes",
         any ? json({{"start", at(static_cast<uint32_t>(day.busiest.startMinute) * kMillisPerMinute,
                                  day.busiest.secondPass)},
                     {"events", day.busiest.events}})
             : json(nullptr)},
        {"hours", day.hours},
        {"bad_lines", day.badLines},
    });
  }
  return json({{"days", rows}, {"bad_lines", list.skipped}}).dump();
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
