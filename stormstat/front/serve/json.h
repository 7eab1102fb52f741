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
// Every day of the list, oldest first: its file's figures with ISO times
// and their offset, its bad lines, and what the run log says of it.
std::string DaysJson(const DayList& list);
// Start and end as ISO times with their offset, oldest first.
std::string StormsJson(const std::vector<Storm>& storms);

}  // namespace stormstat::serve
