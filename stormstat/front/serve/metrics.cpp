/*
 * Writes the station's figures as one text for a scraper, from three snapshots its caller hands
 * in. A small builder collects the text: each metric is announced first and its samples follow, so
 * the order of the chained calls is the order of the output. Figures that depend on a strike or a
 * run log are written only when there is one. The finished string is moved out at the end.
 */
#include "stormstat/front/serve/metrics.h"

#include <algorithm>
#include <cstdio>

namespace stormstat::serve {
namespace {

// Each call returns the builder for chaining. Names, labels and help texts go in unescaped, so
// callers must pass none with quotes, backslashes or line breaks that would break the format.
class Exposition {
 public:
  // HELP and TYPE once per metric, before its samples.
  Exposition& Metric(const char* name, const char* type, const char* help) {
    text_ += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
    return *this;
  }
  Exposition& Sample(const std::string& name, const std::string& value) {
    text_ += name + " " + value + "\n";
    return *this;
  }
  Exposition& Sample(const std::string& name, uint64_t value) { return Sample(name, std::to_string(value)); }
  // Callable only on an rvalue, as it empties the builder: the caller has to write std::move and
  // so give it up.
  std::string Text() && { return std::move(text_); }

 private:
  std::string text_;
};

// Seconds with the milliseconds the files give.
std::string Seconds(TrueMillis millis) {
  // Whole numbers throughout, so no digits are lost to floating point. The padding to three places
  // matters: 1005 ms gives "1.005", where an unpadded remainder would give "1.5".
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(millis / 1000),
                static_cast<long long>(millis % 1000 < 0 ? -(millis % 1000) : millis % 1000));
  return text;
}

}  // namespace

// The strike counter and the histogram come from `tally` and start again with the server; the
// gauges come from `now` and `web` and tell the present state.
std::string MetricsText(const NowState& now, const StrikeTally& tally, const WebCounts& web) {
  Exposition out;
  out.Metric("stormlog_strikes_total", "counter", "Strikes the logger wrote since this server started.")
      .Sample("stormlog_strikes_total", tally.strikes);
  out.Metric("stormlog_strike_strength", "histogram",
             "Strength of the strikes since this server started, in the classes of stormstat --strengths.");
  // Buckets in this format are cumulative: classes holding 3, 2 and 0 strikes are written as 3, 5
  // and 5.
  uint64_t below = 0;
  for (size_t i = 0; i < tally.classes.size(); ++i) {
    below += tally.classes[i];
    // The bound `le` is inclusive and strengths are whole numbers, so it is the class's highest
    // strength: were the width 10, the first two would be 9 and 19.
    const int top = static_cast<int>(i + 1) * kStrengthClassWidth - 1;
    out.Sample("stormlog_strike_strength_bucket{le=\"" + std::to_string(top) + "\"}", below);
  }
  // The +Inf bucket and the count must agree, so both take the same total.
  out.Sample("stormlog_strike_strength_bucket{le=\"+Inf\"}", tally.strikes)
      .Sample("stormlog_strike_strength_sum", tally.strengthSum)
      .Sample("stormlog_strike_strength_count", tally.strikes);
  out.Metric("stormlog_strikes_today", "gauge", "Strikes in today's day file.")
      .Sample("stormlog_strikes_today", now.report.today);
  out.Metric("stormlog_strikes_last_hour", "gauge", "Strikes in the last 60 minutes.")
      .Sample("stormlog_strikes_last_hour", now.report.lastHour);
  out.Metric("stormlog_alert_state", "gauge", "The alert's state: 1 for the one it is in.");
  // One sample for each state, with 0 for those it is not in, so a change of state shows as two
  // series changing rather than one vanishing.
  for (const AlertState state : {AlertState::Quiet, AlertState::Storm, AlertState::AllClear}) {
    out.Sample("stormlog_alert_state{state=\"" + std::string(AlertStateName(state)) + "\"}",
               now.report.state == state ? 1 : 0);
  }
  if (now.report.anyStrike) {
    out.Metric("stormlog_last_strike_timestamp_seconds", "gauge", "When the last strike was, in seconds since 1970.")
        .Sample("stormlog_last_strike_timestamp_seconds", Seconds(now.report.lastStrike));
    // A strike stamped later than `now` gives an age of 0, not a negative one.
    out.Metric("stormlog_last_strike_age_seconds", "gauge", "Seconds since the last strike.")
        .Sample("stormlog_last_strike_age_seconds", Seconds(std::max<TrueMillis>(0, now.now - now.report.lastStrike)));
  }
  // Unknown is kept apart from down: a 0 here would claim that the logger has stopped.
  if (now.logger != LoggerState::Unknown) {
    out.Metric("stormlog_logger_running", "gauge", "1 while the logger's run log says it runs, else 0.")
        .Sample("stormlog_logger_running", now.logger == LoggerState::Running ? 1 : 0);
  }
  out.Metric("stormlog_logger_silent", "gauge",
             "1 when the run log says the logger is down and today's file has not grown since.")
      .Sample("stormlog_logger_silent", now.loggerSilent ? 1 : 0);
  out.Metric("stormlog_bad_lines", "gauge", "Lines of today's day file that are no event and were left out.")
      .Sample("stormlog_bad_lines", now.badLines);
  out.Metric("stormstat_web_streams", "gauge", "Live pages connected by their event stream.")
      .Sample("stormstat_web_streams", web.streams);
  out.Metric("stormstat_web_reports", "gauge", "Reports being made or sent.")
      .Sample("stormstat_web_reports", web.reports);
  return std::move(out).Text();
}

}  // namespace stormstat::serve
