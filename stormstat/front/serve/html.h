// The web pages as HTML: the live page's frame (live.js fills it), the
// table of days, one day, the storms and the months, each with the same
// header and links between them. Styles and script come from /style.css and
// /live.js, so the page's policy can forbid anything inline.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "stormstat/front/serve/reports.h"

namespace stormstat::serve {

std::string EscapeHtml(std::string_view text);

std::string LivePage();
// Every day of the list, newest first; the days without a file as the
// terminal's table says them, and its count of days.
std::string DaysPage(const DayList& list);
// Without a file, the day as the run log says it. `previous`/`next`: the
// neighbouring days that have files, where there are some.
// `storms`: those that touch the day.
std::string DayPage(const Date& date, const DayReading& reading, const std::vector<Storm>& storms,
                    const Date* previous, const Date* next);
std::string StormsPage(const std::vector<Storm>& storms);
std::string MonthsPage(const std::vector<PeriodRow>& months, bool byRunLog);
std::string ErrorPage(int status, std::string_view title, std::string_view text);

extern const char* const kStyleSheet;
extern const char* const kLiveScript;
extern const char* const kFavicon;
extern const char* const kStormFavicon;

}  // namespace stormstat::serve
