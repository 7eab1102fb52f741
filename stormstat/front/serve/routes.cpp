/*
 * Turns a parsed request into an HTTP answer. Site::Route checks the method, then matches the
 * path: cheap answers come back as a whole response, while reports and the CSV come back as a body
 * whose Next does the work later. Site::Handle runs both halves in one call. A report body calls
 * Site::Report, which reads the day files and builds the page, chart or JSON. Bad input ends in
 * Refusal, so a caller gets a response in either case.
 */
#include "stormstat/front/serve/routes.h"

#include <algorithm>
#include <sstream>

#include "stormstat/front/serve/html.h"
#include "stormstat/front/serve/json.h"
#include "stormstat/front/serve/reports.h"

namespace stormstat::serve {

// base-uri, form-action and frame-ancestors do not fall back to default-src, so each has to be
// closed by name.
const char* const kPagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
const char* const kDataPolicy = "default-src 'none'; frame-ancestors 'none'";

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kJson = "application/json";
constexpr std::string_view kDayPrefix = "/day/";

// The status stays 200 unless the caller changes it afterwards.
Response Reply(std::string type, std::string body, const char* cache, const char* policy = kDataPolicy) {
  Response response;
  response.type = std::move(type);
  response.body = std::move(body);
  response.cacheControl = cache;
  response.policy = policy;
  return response;
}

Response Page(std::string body, const char* cache = kReportCache) {
  return Reply(kHtml, std::move(body), cache, kPagePolicy);
}

// from= and to=, each at most once, each a date; neither is every day.
bool TakeRange(const Request& request, DayRange& range, bool& bothGiven, std::string& error) {
  bool fromGiven = false, toGiven = false;
  for (const auto& [key, value] : request.query) {
    // Other keys are skipped, not refused. The range is written as the pairs are read, so after a
    // false return it may be half filled and must not be used.
    const bool isFrom = key == "from";
    if (!isFrom && key != "to") continue;
    bool& given = isFrom ? fromGiven : toGiven;
    if (given) {
      error = key + " is given twice";
      return false;
    }
    given = true;
    if (!ParseIsoDate(value, isFrom ? range.from : range.to)) {
      error = key + " needs a date YYYY-MM-DD";
      return false;
    }
  }
  // A bound that was not given keeps its default, so one date alone leaves the other side open.
  // Equal dates pass and mean a single day.
  if (range.to < range.from) {
    error = "to is before from";
    return false;
  }
  bothGiven = fromGiven && toGiven;
  return true;
}

// Must list the same paths as Site::Report: one missing here gets Route's 404 and never reaches
// Report. The prefix ends in a slash, so "/days" does not match it and is named separately.
bool IsReport(const std::string& path) {
  return path == "/days" || path == "/storms" || path == "/months" || path == "/chart.svg" || path == "/api/days" ||
         path == "/api/storms" ||
         path.compare(0, kDayPrefix.size(), kDayPrefix) == 0;
}

// A report made whole in one go on a worker: a page, the chart, the JSON.
class WholeBody : public Body {
 public:
  explicit WholeBody(std::function<Response()> make) : make_(std::move(make)) {}
  bool Next(Response& head, std::string& piece) override {
    // Replaces the whole head, status included, so a 400 or 404 decided while the report is made
    // still reaches the client. Assigning to piece is enough because this is the only call.
    head = make_();
    piece = std::move(head.body);
    head.body.clear();
    return false;
  }

 private:
  std::function<Response()> make_;
};

class CsvBody : public Body {
 public:
  CsvBody(const std::string& folder, const DayRange& range) : csv_(folder, range) {}
  // Leaves the head alone, so Route has to set the CSV's type and cache rule beforehand.
  bool Next(Response&, std::string& piece) override { return csv_.Next(piece); }

 private:
  CsvOfDays csv_;
};

}  // namespace

bool MethodAllowed(const std::string& method) { return method == "GET" || method == "HEAD"; }

Response Refusal(int status, const std::string& title, const std::string& text) {
  Response response = Page(ErrorPage(status, title, text), kLiveCache);
  response.status = status;
  if (status == 405) response.allow = "GET, HEAD";
  return response;
}

Response Site::Day(const std::string& when) const {
  Date date;
  if (!ParseIsoDate(when, date)) return Refusal(400, "Bad Request", "A day is YYYY-MM-DD.");
  // The neighbours from the names alone; only the day itself is read.
  std::ostringstream ignored;
  Diagnostics diagnostics(ignored, 0);
  std::vector<Date> dates;
  for (const DayFile& file : FindDayFiles({folder_}, {}, diagnostics)) {
    // Drops repeats of a date only when they are adjacent; this and the binary search below both
    // need the files in date order.
    if (dates.empty() || dates.back() != file.date) dates.push_back(file.date);
  }
  const auto at = std::lower_bound(dates.begin(), dates.end(), date);
  const Date* previous = at != dates.begin() ? &*(at - 1) : nullptr;
  // Steps past the day itself if it is in the list. With files for the 1st, 3rd and 5th, asking
  // for the 3rd gives 1st and 5th; asking for the 4th gives 3rd and 5th. Both pointers point into
  // dates, which must stay unchanged until the page is built.
  const auto after = at != dates.end() && *at == date ? at + 1 : at;
  const Date* next = after != dates.end() ? &*after : nullptr;
  const DayReading reading = ReadDay(folder_, date, clock_(), summaries_);
  Response response = Page(DayPage(date, reading, ReadStorms(folder_, {date, date}), previous, next));
  // A quiet day is a day like any other; one nobody recorded, or of which
  // nothing is known, is not there.
  const bool known = reading.day || reading.cover.record == DayRecord::Recorded ||
                     reading.cover.record == DayRecord::Partly;
  // The page is still sent in full, with its links to the neighbouring days; only the status
  // changes.
  if (!known) response.status = 404;
  return response;
}

Plan Site::Route(const Request& request) const {
  Plan plan;
  if (!MethodAllowed(request.method)) {
    plan.response = Refusal(405, "Method Not Allowed", "Only GET and HEAD.");
    return plan;
  }
  const std::string& path = request.path;
  if (path == "/") {
    plan.response = Page(LivePage(), kLiveCache);
  } else if (path == "/style.css") {
    plan.response = Reply("text/css; charset=utf-8", kStyleSheet, kReportCache);
  } else if (path == "/live.js") {
    plan.response = Reply("text/javascript; charset=utf-8", kLiveScript, kReportCache);
  } else if (path == "/favicon.svg" || path == "/favicon.ico") {
    plan.response = Reply("image/svg+xml", kFavicon, kReportCache);
  } else if (path == "/favicon-storm.svg") {
    plan.response = Reply("image/svg+xml", kStormFavicon, kReportCache);
  } else if (path == "/api/now") {
    plan.response = Reply(kJson, NowJson(feed_.Now(clock_())), kLiveCache);
  } else if (path == "/events.csv") {
    DayRange range;
    bool bothGiven = false;
    std::string error;
    // Checked before a body exists, because CsvBody cannot turn its answer into a 400 later.
    if (!TakeRange(request, range, bothGiven, error)) {
      plan.response = Refusal(400, "Bad Request", error + ".");
    } else {
      plan.response = Reply("text/csv; charset=utf-8", "", kLiveCache);
      plan.body = std::make_unique<CsvBody>(folder_, range);
    }
  } else if (IsReport(path)) {
    // The request is copied because the body may run after the caller's own is gone. The Site is
    // held by pointer and must outlive the body.
    plan.body = std::make_unique<WholeBody>([this, request] { return Report(request); });
  } else {
    plan.response = Refusal(404, "Not Found", "No such page.");
  }
  return plan;
}

Response Site::Handle(const Request& request) const {
  Plan plan = Route(request);
  if (!plan.body) return std::move(plan.response);
  std::string body;
  // The call that returns false may still have added a last piece, so nothing is lost when the
  // loop stops.
  while (plan.body->Next(plan.response, body)) {
  }
  plan.response.body = std::move(body);
  return std::move(plan.response);
}

Response Site::Report(const Request& request) const {
  const std::string& path = request.path;
  // "/day/2024-05-01" passes on "2024-05-01"; Day parses it before touching any file.
  if (path.compare(0, kDayPrefix.size(), kDayPrefix) == 0) return Day(path.substr(kDayPrefix.size()));

  if (path == "/days") return Page(DaysPage(ReadDayList(folder_, clock_(), summaries_)));
  if (path == "/storms") return Page(StormsPage(ReadStorms(folder_, {})));
  if (path == "/months") {
    bool byRunLog = false;
    const std::vector<PeriodRow> months = ReadMonths(folder_, byRunLog);
    return Page(MonthsPage(months, byRunLog));
  }

  const bool ranged = path == "/chart.svg" || path == "/api/days" || path == "/api/storms";
  if (!ranged) return Refusal(404, "Not Found", "No such page.");
  DayRange range;
  bool bothGiven = false;
  std::string error;
  if (!TakeRange(request, range, bothGiven, error)) return Refusal(400, "Bad Request", error + ".");
  if (path == "/api/days") {
    // True when at least one bound narrows the span: from=2024-05-01 alone is enough. A range from
    // year 1 to year 9999 counts as none, and the list is then asked for without a range.
    const bool any = range.from.year > 1 || range.to.year < 9999;
    const DayList list = ReadDayList(folder_, clock_(), summaries_, any ? &range : nullptr);
    if (list.tooLong) {
      return Refusal(400, "Bad Request", "A span of at most " + std::to_string(kMostDaysInSpan) + " days.");
    }
    return Reply(kJson, DaysJson(list), kLiveCache);
  }
  if (path == "/api/storms") return Reply(kJson, StormsJson(ReadStorms(folder_, range)), kLiveCache);
  bool found = false;
  // Only the chart is told whether both dates were given.
  std::string svg = SvgOfDays(folder_, range, bothGiven, found);
  if (!found) return Refusal(404, "Not Found", "No day files to chart.");
  return Reply("image/svg+xml", std::move(svg), kLiveCache);
}

}  // namespace stormstat::serve
