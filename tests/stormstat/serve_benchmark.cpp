// The web page under load on the loopback address, in-process: /api/now
// from 64 clients on kept-alive connections for three seconds (requests a
// second, p50 and p99 latency), and 500 open event streams while strikes
// arrive at 10 a second for five seconds (every stream must get every
// strike; the process's memory at the start and end of the run shows that
// it stays bounded). Bounded in connections and time.
#include <benchmark/benchmark.h>
#include <sys/epoll.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "daylines.h"
#include "fixture.h"
#include "http_client.h"
#include "stormstat/lib/clock.h"
#include "stormstat/engine/engine.h"
#include "stormstat/front/serve/feed.h"
#include "stormstat/front/serve/routes.h"
#include "stormstat/front/serve/server.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kClients = 64;
constexpr auto kLoadTime = std::chrono::seconds(3);
constexpr int kStreams = 500;
constexpr int kStrikesPerSecond = 10;
constexpr auto kStrikeTime = std::chrono::seconds(5);

long RssKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// Today's file of the local clock, and a line of this moment for it.
std::string TodayName() {
  const stormstat::LocalTime local = stormstat::LocalOf(stormstat::TrueNow());
  return stormstat::DayFileName(local.date);
}
std::string LineNow(int strength) {
  const stormstat::LocalTime local = stormstat::LocalOf(stormstat::TrueNow());
  return stormstattest::Line(local.date, local.millis, strength) + "\r\n";
}

// A server on a folder with a busy hour behind it.
struct Station {
  Station() {
    std::string content = std::string(stormstattest::kHeader) + "\r\n";
    const stormstat::LocalTime local = stormstat::LocalOf(stormstat::TrueNow());
    for (uint32_t i = 0; i < 2000 && i * 1000 < local.millis; ++i) {
      content += stormstattest::Line(local.date, local.millis - i * 1000, static_cast<int>(i % 128)) + "\r\n";
    }
    folder.Write(TodayName(), content);
    engine.Turn(stormstat::TrueNow());
    server = std::make_unique<stormstat::serve::Server>(site, feed);
    stormstat::serve::ListenAddress address;
    address.port = 0;
    std::string error;
    if (!server->Start(address, error)) std::fprintf(stderr, "%s\n", error.c_str());
    port = server->Port();
  }

  stormstattest::TempFolder folder;
  stormstat::LiveEngine engine{folder.Path()};
  stormstat::serve::LiveFeed feed{engine};
  stormstat::serve::Site site{folder.Path(), feed};
  std::unique_ptr<stormstat::serve::Server> server;
  uint16_t port = 0;
};

void RaiseFileLimit() {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
  setrlimit(RLIMIT_NOFILE, &files);
}

// One kept-alive request: false when the answer did not come whole.
bool AskNow(int fd, std::string& buffer) {
  if (!stormstattest::SendAll(fd, "GET /api/now HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) return false;
  buffer.clear();
  char chunk[8192];
  size_t headEnd = std::string::npos, length = 0;
  for (;;) {
    if (headEnd == std::string::npos) {
      headEnd = buffer.find("\r\n\r\n");
      if (headEnd != std::string::npos) {
        const size_t at = buffer.find("Content-Length: ");
        if (at == std::string::npos || at > headEnd) return false;
        length = std::stoul(buffer.substr(at + 16));
      }
    }
    if (headEnd != std::string::npos && buffer.size() >= headEnd + 4 + length) {
      return buffer.compare(0, 12, "HTTP/1.1 200") == 0;
    }
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
  }
}

void BM_ApiNow64Clients(benchmark::State& state) {
  RaiseFileLimit();
  Station station;
  for (auto _ : state) {
    std::vector<std::vector<double>> latencies(kClients);
    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    const auto end = Clock::now() + kLoadTime;
    for (int c = 0; c < kClients; ++c) {
      clients.emplace_back([&, c] {
        const int fd = stormstattest::ConnectLoopback(station.port);
        std::string buffer;
        while (Clock::now() < end) {
          const auto start = Clock::now();
          if (!AskNow(fd, buffer)) {
            ++failures;
            break;
          }
          latencies[static_cast<size_t>(c)].push_back(
              std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        close(fd);
      });
    }
    for (std::thread& client : clients) client.join();
    std::vector<double> all;
    for (const auto& one : latencies) all.insert(all.end(), one.begin(), one.end());
    std::sort(all.begin(), all.end());
    const double seconds = std::chrono::duration<double>(kLoadTime).count();
    state.counters["requests_per_s"] = static_cast<double>(all.size()) / seconds;
    state.counters["p50_us"] = all.empty() ? 0 : all[all.size() / 2];
    state.counters["p99_us"] = all.empty() ? 0 : all[all.size() * 99 / 100];
    state.counters["failures"] = failures.load();
  }
}
BENCHMARK(BM_ApiNow64Clients)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_500StreamsAt10StrikesPerSecond(benchmark::State& state) {
  RaiseFileLimit();
  Station station;
  for (auto _ : state) {
    const long rssBefore = RssKilobytes();
    const int poller = epoll_create1(EPOLL_CLOEXEC);
    std::vector<int> streams;
    std::vector<uint64_t> strikes(kStreams);
    std::vector<std::string> tails(kStreams);
    for (int i = 0; i < kStreams; ++i) {
      const int fd = stormstattest::ConnectLoopback(station.port);
      stormstattest::SendAll(fd, "GET /api/stream HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
      epoll_event event{};
      event.events = EPOLLIN;
      event.data.u32 = static_cast<uint32_t>(i);
      epoll_ctl(poller, EPOLL_CTL_ADD, fd, &event);
      streams.push_back(fd);
    }
    // Counts "event: strike" per stream, across reads.
    const auto readReady = [&](int waitMillis) {
      epoll_event ready[64];
      const int n = epoll_wait(poller, ready, 64, waitMillis);
      char chunk[16384];
      for (int k = 0; k < n; ++k) {
        const uint32_t i = ready[k].data.u32;
        const ssize_t got = recv(streams[i], chunk, sizeof chunk, MSG_DONTWAIT);
        if (got <= 0) continue;
        std::string text = tails[i] + std::string(chunk, static_cast<size_t>(got));
        for (size_t at = text.find("event: strike\n"); at != std::string::npos; at = text.find("event: strike\n", at + 1)) {
          ++strikes[i];
        }
        const size_t keep = std::min<size_t>(text.size(), 13);
        tails[i] = text.substr(text.size() - keep);
      }
    };
    const auto settle = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < settle) readReady(10);

    const long rssStart = RssKilobytes();
    long rssPeak = rssStart;
    const int total = kStrikesPerSecond * static_cast<int>(kStrikeTime.count());
    const auto period = std::chrono::milliseconds(1000 / kStrikesPerSecond);
    auto next = Clock::now();
    for (int s = 0; s < total; ++s) {
      station.folder.Append(TodayName(), LineNow(s % 128));
      station.engine.Turn(stormstat::TrueNow());
      station.server->Tick(station.feed.LastTurnChanged());
      next += period;
      while (Clock::now() < next) readReady(1);
      rssPeak = std::max(rssPeak, RssKilobytes());
    }
    const auto drain = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < drain) readReady(10);
    const long rssEnd = RssKilobytes();

    const auto whole = std::count(strikes.begin(), strikes.end(), static_cast<uint64_t>(total));
    state.counters["streams"] = kStreams;
    state.counters["strikes"] = total;
    state.counters["streams_with_every_strike"] = static_cast<double>(whole);
    state.counters["rss_before_streams_kB"] = static_cast<double>(rssBefore);
    state.counters["rss_streams_open_kB"] = static_cast<double>(rssStart);
    state.counters["rss_peak_kB"] = static_cast<double>(rssPeak);
    state.counters["rss_end_kB"] = static_cast<double>(rssEnd);
    if (whole != kStreams) state.SkipWithError("a stream missed strikes");
    for (const int fd : streams) close(fd);
    close(poller);
  }
}
BENCHMARK(BM_500StreamsAt10StrikesPerSecond)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
