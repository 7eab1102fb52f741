// The web page on the network, through libmicrohttpd: one event loop per
// network thread (epoll), so an open event stream costs a connection and a
// few kilobytes, not a thread. Reports are made on a few workers of their
// own, a piece at a time, their connection suspended meanwhile: a year's
// CSV never holds up the live page, and is never whole in memory. Holds
// the limits that keep a slow or hostile client from tying it up: request
// sizes, a deadline for the request head, idle timeouts, caps on
// connections, event streams and reports.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "stormstat/front/serve/feed.h"
#include "stormstat/front/serve/listen.h"
#include "stormstat/front/serve/routes.h"

namespace stormstat::serve {

struct Limits {
  unsigned connections = 1000;  // requests beyond are answered 503
  unsigned streams = 600;       // event streams beyond are answered 503
  unsigned workers = 4;         // network threads
  unsigned reportWorkers = 2;   // threads that make reports
  unsigned reports = 24;        // reports being made or sent at once: 503 beyond
  size_t target = 2048;      // path and query: 414 beyond
  size_t headers = 8192;     // all header lines: 431 beyond
  size_t body = 1024;        // 413 beyond (GET and HEAD need none)
  // libmicrohttpd's memory for one connection, the request head's buffer
  // among it. A head that outgrows it gets the library's own 414 or 431:
  // made inside its read loop before any of our callbacks sees the request
  // (the access handler needs the whole head, the URI log callback the
  // whole request line), with no way to add headers to it. Its body is a
  // fixed text that echoes nothing, and the connection is closed. Each
  // kilobyte more here is a kilobyte more per connection for a hostile
  // client to fill, so it stays a few times our own limits above.
  size_t connectionMemory = 32 * 1024;
  std::chrono::milliseconds headDeadline{10'000};  // from connect (or the last answer) to a whole request head
  unsigned idleSeconds = 30;                       // no byte moved either way
  std::chrono::milliseconds refresh{5'000};        // a fresh snapshot on every stream at least this often
};

class Server {
 public:
  Server(const Site& site, const LiveFeed& feed, Limits limits = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and starts the workers. False with `error` set.
  bool Start(const ListenAddress& address, std::string& error);
  // The port bound (the one chosen when 0 was asked for).
  uint16_t Port() const;
  // From the thread that updates the feed, after each update: wakes the
  // streams when `changed` or a refresh is due, and cuts off connections
  // whose request head is overdue.
  void Tick(bool changed);
  // Ends the streams and stops; also done by the destructor.
  void Stop();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace stormstat::serve
