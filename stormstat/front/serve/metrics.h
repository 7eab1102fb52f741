// What the station tells a Prometheus server at /metrics, in its text
// exposition format: the strikes as a counter and a histogram of their
// strength in --strengths' classes, the alert's state as a state set, the
// last strike's time and age, the logger, bad lines, the page's streams.
// A figure nobody knows (no strike yet, no run log) is left out rather
// than given as 0.
#pragma once

#include <cstddef>
#include <string>

#include "stormstat/front/serve/feed.h"

namespace stormstat::serve {

constexpr const char* kMetricsPath = "/metrics";
constexpr const char* kMetricsType = "text/plain; version=0.0.4; charset=utf-8";

struct WebCounts {
  size_t streams = 0;  // event streams open
  size_t reports = 0;  // reports being made or sent
};

std::string MetricsText(const NowState& now, const StrikeTally& tally, const WebCounts& web);

}  // namespace stormstat::serve
