// The web page under load on the loopback address, in-process: /api/now
// from 64 clients on kept-alive connections for three seconds (requests a
// second, p50 and p99 latency), and 500 open event streams while strikes
// arrive at 10 a second for five seconds (every stream must get every
// strike; the process's memory at the start and end of the run shows that
// it stays bounded). Then a year of busy days (365 files, 3.65 million
// strikes): /api/now from 64 clients while 8 clients download the year's
// CSV over and over, and 16 year-long downloads at once with the
// process's peak memory. Bounded in connections and time.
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

// Resident memory of the whole process, so the server, the feed and the benchmark's own clients
// are counted together; -1 when no VmRSS line is found.
long RssKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // Skips the six characters of "VmRSS:"; stol passes over the blanks after it and stops before
    // the unit, so "VmRSS:    5124 kB" gives 5124.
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

// A server on 127.0.0.1 on the folder that a fixture writes first.
struct Served {
  void Serve() {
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

// A server on a folder with a busy hour behind it.
struct Station : Served {
  Station() {
    std::string content = std::string(stormstattest::kHeader) + "\r\n";
    const stormstat::LocalTime local = stormstat::LocalOf(stormstat::TrueNow());
    for (uint32_t i = 0; i < 2000 && i * 1000 < local.millis; ++i) {
      content += stormstattest::Line(local.date, local.millis - i * 1000, static_cast<int>(i % 128)) + "\r\n";
    }
    folder.Write(TodayName(), content);
    Serve();
  }
};

// Each connection takes two descriptors, as client and server share this process: 500 streams need
// 1000, close to a common soft limit of 1024. The soft limit becomes 4096, or the hard limit where
// that is lower.
void RaiseFileLimit() {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = std::min<rlim_t>(files.rlim_max, 4096);
  setrlimit(RLIMIT_NOFILE, &files);
}

// One kept-alive request: false when the answer did not come whole.
bool AskNow(int fd, std::string& buffer) {
  if (!stormstattest::SendAll(fd, "GET /api/now HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) return false;
  // The buffer starts empty for each answer, which works because a client sends its next request
  // only after the last answer came whole.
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
    // The head's end is four characters long: with headEnd 120 and a length of 300 the answer is
    // whole at 424 bytes. A body may arrive in several reads, so the check is repeated after each.
    if (headEnd != std::string::npos && buffer.size() >= headEnd + 4 + length) {
      return buffer.compare(0, 12, "HTTP/1.1 200") == 0;
    }
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
  }
}

// kClients clients asking /api/now on kept-alive connections for
// kLoadTime: requests a second, p50, p99 and failures into `state`.
void LoadNow(uint16_t port, benchmark::State& state) {
  std::vector<std::vector<double>> latencies(kClients);
  std::atomic<int> failures{0};
  std::vector<std::thread> clients;
  const auto end = Clock::now() + kLoadTime;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      const int fd = stormstattest::ConnectLoopback(port);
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

void BM_ApiNow64Clients(benchmark::State& state) {
  RaiseFileLimit();
  Station station;
  for (auto _ : state) LoadNow(station.port, state);
}
BENCHMARK(BM_ApiNow64Clients)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

constexpr int kYearDays = 365;
constexpr int kStrikesPerDay = 10'000;

// A server on a year of day files, 10,000 strikes a day, none of them today.
struct YearStation : Served {
  YearStation() {
    for (int32_t d = 0; d < kYearDays; ++d) {
      const stormstat::Date date = stormstat::DateOfDayNumber(stormstat::DayNumber({2025, 1, 1}) + d);
      std::string content = std::string(stormstattest::kHeader) + "\r\n";
      for (uint32_t i = 0; i < kStrikesPerDay; ++i) {
        content += stormstattest::Line(date, i * (86'400'000 / kStrikesPerDay), static_cast<int>(i % 128)) + "\r\n";
      }
      folder.Write(stormstat::DayFileName(date), content);
    }
    Serve();
  }
};

// One whole /events.csv, read and dropped: its bytes, or 0 when it did
// not come whole.
uint64_t DownloadYear(uint16_t port) {
  const int fd = stormstattest::ConnectLoopback(port);
  if (fd < 0) return 0;
  stormstattest::SendAll(fd, "GET /events.csv HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  char chunk[65536];
  uint64_t bytes = 0;
  std::string tail;
  bool ok = false;
  for (;;) {
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    if (bytes == 0) ok = std::string(chunk, std::min<size_t>(static_cast<size_t>(n), 12)) == "HTTP/1.1 200";
    bytes += static_cast<uint64_t>(n);
    tail.append(chunk + (n > 5 ? n - 5 : 0), static_cast<size_t>(std::min<ssize_t>(n, 5)));
    if (tail.size() > 5) tail.erase(0, tail.size() - 5);
  }
  close(fd);
  // A chunked body ends with its empty last chunk.
  return ok && tail == "0\r\n\r\n" ? bytes : 0;
}

// The live state's latency while year-long reports are made and sent.
void BM_ApiNow64ClientsWhile8YearDownloads(benchmark::State& state) {
  RaiseFileLimit();
  YearStation station;
  for (auto _ : state) {
    std::atomic<bool> loading{true};
    std::atomic<int> downloads{0}, broken{0};
    std::vector<std::thread> downloaders;
    for (int d = 0; d < 8; ++d) {
      downloaders.emplace_back([&] {
        while (loading) (DownloadYear(station.port) > 0 ? downloads : broken)++;
      });
    }
    // The downloads under way before the clock starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    LoadNow(station.port, state);
    loading = false;
    for (std::thread& downloader : downloaders) downloader.join();
    state.counters["year_downloads_done"] = downloads.load();
    state.counters["year_downloads_broken"] = broken.load();
  }
}
BENCHMARK(BM_ApiNow64ClientsWhile8YearDownloads)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// 16 year-long CSV downloads at once: each whole, the server's memory
// bounded by a day per download, not by the year.
void BM_16YearDownloadsAtOnce(benchmark::State& state) {
  RaiseFileLimit();
  YearStation station;
  for (auto _ : state) {
    const long rssStart = RssKilobytes();
    std::atomic<long> rssPeak{rssStart};
    std::atomic<bool> running{true};
    std::thread sampler([&] {
      while (running) {
        rssPeak = std::max(rssPeak.load(), RssKilobytes());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
    std::vector<uint64_t> sizes(16);
    std::vector<std::thread> downloaders;
    const auto start = Clock::now();
    for (size_t d = 0; d < sizes.size(); ++d) {
      downloaders.emplace_back([&, d] { sizes[d] = DownloadYear(station.port); });
    }
    for (std::thread& downloader : downloaders) downloader.join();
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    running = false;
    sampler.join();
    const auto whole = std::count_if(sizes.begin(), sizes.end(), [&](uint64_t size) { return size == sizes[0] && size > 0; });
    state.counters["downloads_whole"] = static_cast<double>(whole);
    state.counters["download_MB"] = static_cast<double>(sizes[0]) / 1e6;
    state.counters["all_done_s"] = took;
    state.counters["rss_start_kB"] = static_cast<double>(rssStart);
    state.counters["rss_peak_kB"] = static_cast<double>(rssPeak.load());
    if (whole != 16) state.SkipWithError("a download did not come whole");
  }
}
BENCHMARK(BM_16YearDownloadsAtOnce)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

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
