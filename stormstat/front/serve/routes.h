// What each address of the web page answers, apart from the network: a
// request (method, path, query) in, a response (status, type, body and the
// headers that depend on the route) out. Only the listed routes exist, and
// nothing from a request reaches a file name except a date the program
// turns into one itself.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "stormstat/front/serve/feed.h"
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

  Response Handle(const Request& request) const;
  TrueMillis Time() const { return clock_(); }

 private:
  Response Day(const std::string& when) const;

  std::string folder_;
  const LiveFeed& feed_;
  Clock clock_;
};

}  // namespace stormstat::serve
