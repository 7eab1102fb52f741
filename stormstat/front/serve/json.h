// The JSON the page and other programs read: /api/now, a strike on the
// event stream, /api/days, /api/storms.
#pragma once

#include <string>
#include <vector>

#include "stormstat/front/serve/feed.h"
#include "stormstat/front/serve/reports.h"

namespace stormstat::serve {

std::string NowJson(const NowState& now);
std::string StrikeJson(const Strike& strike);
std::string DaysJson(const std::vector<DaySummary>& days);
// Start and end as ISO times with their offset, oldest first.
std::string StormsJson(const std::vector<Storm>& storms);

}  // namespace stormstat::serve
