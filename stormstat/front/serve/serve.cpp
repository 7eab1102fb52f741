#include "stormstat/front/serve/serve.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <memory>
#include <string>

#include "stormstat/engine/engine.h"
#include "stormstat/front/serve/feed.h"
#include "stormstat/front/serve/listen.h"
#include "stormstat/front/serve/routes.h"
#include "stormstat/front/serve/server.h"
#include "stormstat/front/watch.h"
#include "stormstat/lib/sources.h"
#include "stormstat/lib/truetime.h"

namespace stormstat {
namespace {

// How often the streams are woken at the latest (and the file looked at
// without inotify): a new line shows within this.
constexpr int64_t kTickMillis = 200;
constexpr rlim_t kWantedFiles = 4096;

// Every connection is a file: the default of 1024 is below the caps.
void RaiseFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= kWantedFiles) return;
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? kWantedFiles : std::min(limit.rlim_max, kWantedFiles);
  setrlimit(RLIMIT_NOFILE, &limit);
}

// After the feed has taken each turn: the streams woken, overdue request
// heads cut off.
class ServerTicker : public LiveSubscriber {
 public:
  ServerTicker(serve::Server& server, const serve::LiveFeed& feed) : server_(server), feed_(feed) {}
  void Turned(const LiveNews&) override { server_.Tick(feed_.LastTurnChanged()); }
  int64_t NextTurnIn(TrueMillis) const override { return kTickMillis; }

 private:
  serve::Server& server_;
  const serve::LiveFeed& feed_;
};

// Today's file's messages (bad lines, a file that cannot be read) to the
// journal as they come, as --watch gives them: the page only counts them.
class MessageEcho : public LiveSubscriber {
 public:
  explicit MessageEcho(const LiveEngine& engine) : engine_(engine) {}
  void Turned(const LiveNews&) override {
    const std::string messages = engine_.Follower().Messages();
    if (messages.size() <= shown_) return;
    std::cerr << messages.substr(shown_) << std::flush;
    shown_ = messages.size();
  }

 private:
  const LiveEngine& engine_;
  size_t shown_ = 0;
};

}  // namespace

bool TakeServeAddress(Options& options, std::string& error) {
  std::vector<std::string>& paths = options.paths;
  if (options.listen.empty() && !paths.empty() && paths.size() <= 2 && serve::LooksLikeListenAddress(paths.front())) {
    const std::string& word = paths.front();
    struct stat info {};
    serve::ListenAddress address;
    std::string notAnAddress;
    const bool onlyWord = paths.size() == 1;
    const bool exists = onlyWord && lstat(word.c_str(), &info) == 0;
    const bool valid = serve::ParseListenAddress(word, address, notAnAddress);
    if (exists && valid) {
      error = "--serve " + word + ": both a file or folder and an address; give the address as --listen " + word +
              ", or the folder as ./" + word;
      return false;
    }
    if (!exists) {
      options.listen = word;
      paths.erase(paths.begin());
    }
  }
  if (paths.size() > 1) {
    error = "--serve serves one folder";
    return false;
  }
  if (options.listen.empty()) options.listen = serve::kDefaultListen;
  serve::ListenAddress address;
  return serve::ParseListenAddress(options.listen, address, error);
}

int RunServe(const Options& options) {
  const std::string& folder = options.paths.front();
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) {
    std::cerr << "stormstat: " << folder << ": " << ErrorText(errno) << '\n';
    return 2;
  }
  if (!S_ISDIR(info.st_mode)) {
    std::cerr << "stormstat: " << folder << ": not a folder; --serve serves the logger's folder\n";
    return 2;
  }
  serve::ListenAddress address;
  std::string error;
  if (!serve::ParseListenAddress(options.listen, address, error)) {
    std::cerr << "stormstat: " << error << '\n';
    return 2;
  }
  RaiseFileLimit();
  LiveEngine engine(folder, options.alert.settings);
  // Before the server's threads start, so that they find the handlers in
  // place.
  if (!engine.CatchSignals({SIGINT, SIGTERM, SIGHUP}, {SIGCHLD})) {
    std::cerr << "stormstat: " << ErrorText(errno) << '\n';
    return 2;
  }
  serve::LiveFeed feed(engine);
  MessageEcho echo(engine);
  engine.Subscribe(echo);
  // The hooks and MQTT on the same engine: one state for the page and them.
  std::unique_ptr<AlertVoice> voice;
  if (AlertVoice::Wanted(options.alert)) {
    voice = AlertVoice::Start(options.alert, engine, AlertVoice::Role::Station, error);
    if (!voice) {
      std::cerr << "stormstat: " << error << '\n';
      return 2;
    }
    engine.Subscribe(*voice);
  }
  engine.Turn();
  serve::Site site(folder, feed);
  serve::Server server(site, feed);
  if (!server.Start(address, error)) {
    if (voice) voice->End({});
    std::cerr << "stormstat: " << error << '\n';
    return 2;
  }
  address.port = server.Port();
  std::cout << "stormstat: serving " << folder << " on http://" << serve::ListenText(address) << "/" << std::endl;
  if (serve::ListensEverywhere(address)) {
    for (const std::string& url : serve::ReachableUrls(address)) std::cout << "stormstat: reachable at " << url << '\n';
    std::cout << "stormstat: the page has no password: anyone who can reach these addresses can read it" << std::endl;
  }

  ServerTicker ticker(server, feed);
  engine.Subscribe(ticker);
  const LiveEngine::Ending ending = engine.Run();
  server.Stop();
  if (voice) voice->End(ending);
  if (!ending.failure.empty()) {
    std::cerr << "stormstat: " << ending.failure << '\n';
    return 2;
  }
  return 0;
}

}  // namespace stormstat
