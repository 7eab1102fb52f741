#include "stormstat/front/serve/serve.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <iostream>

#include "stormstat/front/serve/feed.h"
#include "stormstat/front/serve/listen.h"
#include "stormstat/front/serve/routes.h"
#include "stormstat/front/serve/server.h"
#include "stormstat/lib/sources.h"
#include "stormstat/lib/truetime.h"

namespace stormstat {
namespace {

// How often the day file is looked at: a new line shows within this.
constexpr long kUpdateNanos = 200'000'000;
constexpr rlim_t kWantedFiles = 4096;

// Every connection is a file: the default of 1024 is below the caps.
void RaiseFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= kWantedFiles) return;
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? kWantedFiles : std::min(limit.rlim_max, kWantedFiles);
  setrlimit(RLIMIT_NOFILE, &limit);
}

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
  // The ending signals are taken here, in the loop, not by a handler; the
  // server's threads inherit the mask.
  sigset_t ending;
  sigemptyset(&ending);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, signal);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  serve::LiveFeed feed(folder, options.alert.settings);
  feed.Update(TrueNow());
  serve::Site site(folder, feed);
  serve::Server server(site, feed);
  if (!server.Start(address, error)) {
    std::cerr << "stormstat: " << error << '\n';
    return 2;
  }
  address.port = server.Port();
  std::cout << "stormstat: serving " << folder << " on http://" << serve::ListenText(address) << "/" << std::endl;
  if (serve::ListensEverywhere(address)) {
    for (const std::string& url : serve::ReachableUrls(address)) std::cout << "stormstat: reachable at " << url << '\n';
    std::cout << "stormstat: the page has no password: anyone who can reach these addresses can read it" << std::endl;
  }

  const timespec pause{0, kUpdateNanos};
  for (;;) {
    const int signal = sigtimedwait(&ending, nullptr, &pause);
    if (signal > 0) break;
    server.Tick(feed.Update(TrueNow()));
  }
  server.Stop();
  return 0;
}

}  // namespace stormstat
