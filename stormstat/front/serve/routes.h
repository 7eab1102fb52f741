// What each address of the web page answers, apart from the network: a
// request (method, path, query) in, a response (status, type, body and the
// headers that depend on the route) out. Only the listed routes exist, and
// nothing from a request reaches a file name except a date the program
// turns into one itself.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "stormstat/front/serve/feed.h"
#include "stormstat/front/serve/reports.h"
#include "stormstat/lib/truetime.h"

namespace stormstat::serve {

constexpr const char* kStreamPath = "/api/stream";

struct Request {
  std::string method;
  std::string path;  // decoded, without the query
  std::vector<std::pair<std::string, std::string>> query;
};

struct Response {
  int status = 200;
  std::string type;
  std::string body;
  std::string cacheControl;
  std::string policy;  // Content-Security-Policy
  std::string allow;   // with 405
};

// A report's answer, made a piece at a time on a worker, never on the
// network's threads.
class Body {
 public:
  virtual ~Body() = default;
  // Appends the next piece to `piece`; on the first call it may also set
  // the answer's status and headers in `head`. False once nothing follows.
  virtual bool Next(Response& head, std::string& piece) = 0;
};

// What a request gets: `response` whole, or its head with a `body` to make.
struct Plan {
  Response response;
  std::unique_ptr<Body> body;
};

// The policy of the HTML pages: their own style sheet, script, pictures
// and API, nothing inline, nothing from elsewhere.
extern const char* const kPagePolicy;
// Of everything else: nothing at all.
extern const char* const kDataPolicy;
constexpr const char* kLiveCache = "no-store";
constexpr const char* kReportCache = "no-cache";

// 405 unless GET or HEAD.
bool MethodAllowed(const std::string& method);
Response Refusal(int status, const std::string& title, const std::string& text);

class Site {
 public:
  using Clock = std::function<TrueMillis()>;
  Site(std::string folder, const LiveFeed& feed, Clock clock = TrueNow)
      : folder_(std::move(folder)), feed_(feed), clock_(std::move(clock)) {}

  // Cheap answers (the live state, the assets, refusals) come whole; a
  // report comes as a body to be made.
  Plan Route(const Request& request) const;
  // The whole answer at once, its body made here.
  Response Handle(const Request& request) const;
  TrueMillis Time() const { return clock_(); }
  // Days read from their files for a summary rather than taken as kept.
  uint64_t DaysRead() const { return summaries_.Reads(); }

 private:
  Response Report(const Request& request) const;
  Response Day(const std::string& when) const;

  std::string folder_;
  mutable SummaryCache summaries_;
  const LiveFeed& feed_;
  Clock clock_;
};

}  // namespace stormstat::serve
