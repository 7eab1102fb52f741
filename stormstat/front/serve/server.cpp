#include "stormstat/front/serve/server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "stormstat/front/serve/httpcalls.h"
#include "stormstat/front/serve/json.h"
#include "stormstat/front/serve/metrics.h"

namespace stormstat::serve {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr size_t kStreamBlock = 16 * 1024;
constexpr size_t kStrikesPerFill = 64;
// Beyond the answered cap, connections are refused outright.
constexpr unsigned kHardCapMargin = 64;
constexpr const char* kStreamRetryMillis = "2000";
constexpr std::chrono::milliseconds kSnapshotAge{1000};

// One TCP connection, from accept to close.
struct Connection {
  int fd = -1;
  SteadyClock::time_point waitingSince;
  bool inRequest = false;  // a request head has come and is being answered
  bool cutOff = false;
};

struct Stream {
  MHD_Connection* connection = nullptr;
  uint64_t seq = 0;      // the next strike to send
  uint64_t version = 0;  // of the feed, last snapshot sent
  uint64_t refresh = 0;  // refresh round last served
  bool started = false;
  bool suspended = false;
  std::string pending;
  size_t sent = 0;
};

// A report from the request to its last byte: made on a worker a piece at
// a time, the connection suspended whenever it waits for the next piece.
struct Report {
  MHD_Connection* connection = nullptr;
  std::unique_ptr<Body> body;
  Response head;
  std::string piece;
  size_t sent = 0;
  bool more = true;      // pieces still to make
  bool queued = false;   // waiting for a worker or on one
  bool suspended = false;
  bool answered = false;  // its head has gone to the library
  bool failed = false;    // the body broke off: the answer must not look whole
  bool closed = false;    // its connection is gone
};

// One request, from its first line to its end.
struct Call {
  // The target as it came, before decoding: a NUL in it would cut it short
  // in every C string after this.
  const char* raw = nullptr;
  size_t rawLength = 0;
  bool screened = false;
  std::shared_ptr<Report> report;
};

}  // namespace

struct Server::State {
  const Site& site;
  const LiveFeed& feed;
  Limits limits;
  MHD_Daemon* daemon = nullptr;

  std::mutex connectionsMutex;
  std::set<Connection*> connections;

  std::mutex streamsMutex;
  std::set<Stream*> streams;
  uint64_t refreshRound = 0;
  SteadyClock::time_point lastRefresh = SteadyClock::now();
  bool stopping = false;
  // The snapshot message, made once for all streams per change or round.
  std::string nowMessage;
  uint64_t nowVersion = 0;
  uint64_t nowRound = 0;
  bool nowMade = false;
  SteadyClock::time_point nowMadeAt;

  std::mutex reportsMutex;
  std::condition_variable work;
  std::deque<std::shared_ptr<Report>> queue;
  std::set<Report*> reports;  // from the request until its connection lets go
  std::vector<std::thread> workers;
  bool workersStopping = false;

  State(const Site& s, const LiveFeed& f, Limits l) : site(s), feed(f), limits(l) {}

  size_t ConnectionCount() {
    std::lock_guard lock(connectionsMutex);
    return connections.size();
  }
  void ResumeStreams();
  void FillStream(Stream& stream);
  void MakeReports();
  Response Metrics() {
    WebCounts web;
    {
      std::lock_guard lock(streamsMutex);
      web.streams = streams.size();
    }
    {
      std::lock_guard lock(reportsMutex);
      web.reports = reports.size();
    }
    Response reply;
    reply.type = kMetricsType;
    reply.cacheControl = kLiveCache;
    reply.policy = kDataPolicy;
    reply.body = MetricsText(feed.Now(site.Time()), feed.Tally(), web);
    return reply;
  }
  // With reportsMutex held.
  void Enqueue(const std::shared_ptr<Report>& report) {
    report->queued = true;
    queue.push_back(report);
    work.notify_one();
  }
  void Suspend(Report& report) {
    report.suspended = true;
    Http().suspend_connection(report.connection);
  }
};

namespace {

void AddCommonHeaders(MHD_Response* response, const std::string& type, const std::string& cache,
                      const std::string& policy) {
  Http().add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, type.c_str());
  Http().add_response_header(response, "X-Content-Type-Options", "nosniff");
  Http().add_response_header(response, "Content-Security-Policy", policy.c_str());
  Http().add_response_header(response, "Referrer-Policy", "no-referrer");
  Http().add_response_header(response, "X-Frame-Options", "DENY");
  if (!cache.empty()) Http().add_response_header(response, MHD_HTTP_HEADER_CACHE_CONTROL, cache.c_str());
}

MHD_Result Send(MHD_Connection* connection, const Response& reply, bool close = false) {
  MHD_Response* response =
      Http().create_response_from_buffer(reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
  if (response == nullptr) return MHD_NO;
  AddCommonHeaders(response, reply.type, reply.cacheControl, reply.policy);
  if (!reply.allow.empty()) Http().add_response_header(response, MHD_HTTP_HEADER_ALLOW, reply.allow.c_str());
  if (reply.status == 503) Http().add_response_header(response, MHD_HTTP_HEADER_RETRY_AFTER, "5");
  if (close) Http().add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
  const MHD_Result queued = Http().queue_response(connection, static_cast<unsigned>(reply.status), response);
  Http().destroy_response(response);
  return queued;
}

MHD_Result Refuse(MHD_Connection* connection, int status, const std::string& title, const std::string& text) {
  return Send(connection, Refusal(status, title, text), true);
}

ssize_t ReadReport(void* cls, uint64_t, char* buffer, size_t most);
void FreeReport(void* cls);

struct ReportClosure {
  Server::State* state;
  std::shared_ptr<Report> report;
};

// The head once the first piece is made: the whole answer when that was
// all, else the pieces as they come.
MHD_Result SendReport(Server::State& state, const std::shared_ptr<Report>& report) {
  std::unique_lock lock(state.reportsMutex);
  report->answered = true;
  if (!report->more) {
    Response reply = std::move(report->head);
    reply.body = std::move(report->piece);
    state.reports.erase(report.get());
    lock.unlock();
    return Send(report->connection, reply);
  }
  lock.unlock();
  auto* closure = new ReportClosure{&state, report};
  MHD_Response* response =
      Http().create_response_from_callback(MHD_SIZE_UNKNOWN, kStreamBlock, ReadReport, closure, FreeReport);
  if (response == nullptr) {
    FreeReport(closure);
    return MHD_NO;
  }
  AddCommonHeaders(response, report->head.type, report->head.cacheControl, report->head.policy);
  const MHD_Result queued = Http().queue_response(report->connection, static_cast<unsigned>(report->head.status), response);
  Http().destroy_response(response);
  return queued;
}

ssize_t ReadReport(void* cls, uint64_t, char* buffer, size_t most) {
  auto* closure = static_cast<ReportClosure*>(cls);
  Server::State& state = *closure->state;
  Report& report = *closure->report;
  std::lock_guard lock(state.reportsMutex);
  if (report.sent == report.piece.size()) {
    report.piece.clear();
    report.sent = 0;
    // Broken off: the client sees a cut answer, not a short one that looks whole.
    if (report.failed || state.workersStopping) return MHD_CONTENT_READER_END_WITH_ERROR;
    if (!report.more) return MHD_CONTENT_READER_END_OF_STREAM;
    if (!report.queued) state.Enqueue(closure->report);
    state.Suspend(report);
    return 0;
  }
  const size_t n = std::min(most, report.piece.size() - report.sent);
  std::memcpy(buffer, report.piece.data() + report.sent, n);
  report.sent += n;
  return static_cast<ssize_t>(n);
}

void FreeReport(void* cls) {
  auto* closure = static_cast<ReportClosure*>(cls);
  {
    std::lock_guard lock(closure->state->reportsMutex);
    closure->report->closed = true;
    closure->state->reports.erase(closure->report.get());
  }
  delete closure;
}

// A report goes to the workers; its connection waits, suspended, for the
// first piece.
MHD_Result StartReport(Server::State& state, MHD_Connection* connection, Call& call, Plan plan) {
  std::lock_guard lock(state.reportsMutex);
  if (state.workersStopping || state.reports.size() >= state.limits.reports) {
    return Refuse(connection, 503, "Service Unavailable", "Too many reports are being made; try again soon.");
  }
  call.report = std::make_shared<Report>();
  call.report->connection = connection;
  call.report->head = std::move(plan.response);
  call.report->body = std::move(plan.body);
  state.reports.insert(call.report.get());
  state.Enqueue(call.report);
  state.Suspend(*call.report);
  return MHD_YES;
}

struct HeaderTally {
  size_t bytes = 0;
  bool chunked = false;
};

MHD_Result TallyHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto* tally = static_cast<HeaderTally*>(cls);
  tally->bytes += std::strlen(key) + 2 + (value ? std::strlen(value) : 0) + 2;
  if (strcasecmp(key, MHD_HTTP_HEADER_TRANSFER_ENCODING) == 0) tally->chunked = true;
  return MHD_YES;
}

struct QueryTally {
  Request* request;
  size_t bytes = 0;
};

MHD_Result TakeArgument(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto* tally = static_cast<QueryTally*>(cls);
  tally->request->query.emplace_back(key, value ? value : "");
  tally->bytes += std::strlen(key) + 2 + (value ? std::strlen(value) : 0);
  return MHD_YES;
}

std::string Message(const char* event, const std::string& data) {
  return std::string("event: ") + event + "\ndata: " + data + "\n\n";
}

ssize_t ReadStream(void* cls, uint64_t, char* buffer, size_t most);
void FreeStream(void* cls);

struct StreamClosure {
  Server::State* state;
  Stream* stream;
};

MHD_Result OpenStream(Server::State& state, MHD_Connection* connection, bool head) {
  if (head) {
    Response reply;
    reply.type = "text/event-stream";
    reply.cacheControl = kLiveCache;
    reply.policy = kDataPolicy;
    return Send(connection, reply);
  }
  auto* closure = new StreamClosure{&state, new Stream};
  closure->stream->connection = connection;
  {
    std::lock_guard lock(state.streamsMutex);
    if (state.streams.size() >= state.limits.streams || state.stopping) {
      delete closure->stream;
      delete closure;
      return Refuse(connection, 503, "Service Unavailable", "Too many live pages are open; try again soon.");
    }
    state.streams.insert(closure->stream);
    closure->stream->refresh = state.refreshRound;
  }
  MHD_Response* response = Http().create_response_from_callback(MHD_SIZE_UNKNOWN, kStreamBlock, ReadStream, closure,
                                                             FreeStream);
  if (response == nullptr) {
    FreeStream(closure);
    return MHD_NO;
  }
  AddCommonHeaders(response, "text/event-stream", kLiveCache, kDataPolicy);
  Http().add_response_header(response, "X-Accel-Buffering", "no");
  const MHD_Result queued = Http().queue_response(connection, MHD_HTTP_OK, response);
  Http().destroy_response(response);
  return queued;
}

ssize_t ReadStream(void* cls, uint64_t, char* buffer, size_t most) {
  auto* closure = static_cast<StreamClosure*>(cls);
  Server::State& state = *closure->state;
  Stream& stream = *closure->stream;
  std::lock_guard lock(state.streamsMutex);
  if (state.stopping) return MHD_CONTENT_READER_END_OF_STREAM;
  if (stream.sent == stream.pending.size()) {
    stream.pending.clear();
    stream.sent = 0;
    state.FillStream(stream);
  }
  if (stream.pending.empty()) {
    // Nothing new: off the event loop until the feed changes.
    stream.suspended = true;
    Http().suspend_connection(stream.connection);
    return 0;
  }
  const size_t n = std::min(most, stream.pending.size() - stream.sent);
  std::memcpy(buffer, stream.pending.data() + stream.sent, n);
  stream.sent += n;
  return static_cast<ssize_t>(n);
}

void FreeStream(void* cls) {
  auto* closure = static_cast<StreamClosure*>(cls);
  {
    std::lock_guard lock(closure->state->streamsMutex);
    closure->state->streams.erase(closure->stream);
  }
  delete closure->stream;
  delete closure;
}

Connection* ConnectionOf(MHD_Connection* connection) {
  const MHD_ConnectionInfo* info = Http().get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
  return info ? static_cast<Connection*>(info->socket_context) : nullptr;
}

void NotifyConnection(void* cls, MHD_Connection* connection, void** socketContext, MHD_ConnectionNotificationCode code) {
  auto& state = *static_cast<Server::State*>(cls);
  if (code == MHD_CONNECTION_NOTIFY_STARTED) {
    auto* tracked = new Connection;
    const MHD_ConnectionInfo* info = Http().get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    tracked->fd = info ? info->connect_fd : -1;
    tracked->waitingSince = SteadyClock::now();
    std::lock_guard lock(state.connectionsMutex);
    state.connections.insert(tracked);
    *socketContext = tracked;
  } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
    auto* tracked = static_cast<Connection*>(*socketContext);
    if (tracked == nullptr) return;
    // Before MHD closes the socket: the deadline never cuts a reused number.
    std::lock_guard lock(state.connectionsMutex);
    state.connections.erase(tracked);
    delete tracked;
    *socketContext = nullptr;
  }
}

void* TakeCall(void*, const char* uri, MHD_Connection*) {
  auto* call = new Call;
  call->raw = uri;
  call->rawLength = std::strlen(uri);
  return call;
}

void RequestCompleted(void* cls, MHD_Connection* connection, void** requestContext, MHD_RequestTerminationCode) {
  auto& state = *static_cast<Server::State*>(cls);
  auto* call = static_cast<Call*>(*requestContext);
  if (call != nullptr && call->report) {
    std::lock_guard lock(state.reportsMutex);
    // Ended before its head went out (the client gone, the server stopping).
    if (!call->report->answered) state.reports.erase(call->report.get());
    call->report->closed = true;
  }
  delete call;
  *requestContext = nullptr;
  std::lock_guard lock(state.connectionsMutex);
  if (Connection* tracked = ConnectionOf(connection)) {
    // The next request on a kept-alive connection gets a deadline of its own.
    tracked->inRequest = false;
    tracked->waitingSince = SteadyClock::now();
  }
}

// The library ends the target at its first NUL and takes the rest of the
// line for the version; what lies between the two is a NUL's doing.
bool TargetHasNul(const Call& call, const char* version) {
  if (call.raw == nullptr || version == nullptr || version < call.raw) return false;
  for (const char* at = call.raw + call.rawLength; at < version; ++at) {
    if (*at != '\0' && *at != ' ') return true;
  }
  return false;
}

// The checks on a request head: a refusal is queued at once, else the
// request goes on (MHD_YES without a response).
MHD_Result Screen(Server::State& state, MHD_Connection* connection, const Call& call, const char* url,
                  const char* method, const char* version) {
  Request request;
  HeaderTally headers;
  Http().get_connection_values(connection, MHD_HEADER_KIND, TallyHeader, &headers);
  QueryTally query{&request};
  Http().get_connection_values(connection, MHD_GET_ARGUMENT_KIND, TakeArgument, &query);
  const char* length = Http().lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
  if (std::strlen(url) + query.bytes > state.limits.target) {
    return Refuse(connection, 414, "URI Too Long", "The address is too long.");
  }
  if (headers.bytes > state.limits.headers) {
    return Refuse(connection, 431, "Request Header Fields Too Large", "The request's headers are too large.");
  }
  if (headers.chunked || (length != nullptr && std::strtoull(length, nullptr, 10) > state.limits.body)) {
    return Refuse(connection, 413, "Content Too Large", "This server takes no request bodies.");
  }
  if (TargetHasNul(call, version)) return Refuse(connection, 400, "Bad Request", "The address holds a NUL.");
  if (std::strcmp(version, MHD_HTTP_VERSION_1_1) == 0 &&
      Http().lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST) == nullptr) {
    return Refuse(connection, 400, "Bad Request", "HTTP/1.1 needs a Host header.");
  }
  if (!MethodAllowed(method)) return Refuse(connection, 405, "Method Not Allowed", "Only GET and HEAD.");
  if (state.ConnectionCount() > state.limits.connections) {
    return Refuse(connection, 503, "Service Unavailable", "Too many connections; try again soon.");
  }
  return MHD_YES;
}

// Called first when the head has come, then for each piece of a body, then
// once more with none: the answer goes out then, so that the connection can
// be kept alive. Refusals go out at once and close it.
MHD_Result Answer(void* cls, MHD_Connection* connection, const char* url, const char* method, const char* version,
                  const char*, size_t* uploadSize, void** requestContext) {
  auto& state = *static_cast<Server::State*>(cls);
  auto* call = static_cast<Call*>(*requestContext);
  if (call == nullptr) return MHD_NO;
  if (!call->screened) {
    call->screened = true;
    {
      std::lock_guard lock(state.connectionsMutex);
      if (Connection* tracked = ConnectionOf(connection)) tracked->inRequest = true;
    }
    return Screen(state, connection, *call, url, method, version);
  }
  if (call->report) {
    // Resumed: the first piece is made.
    if (call->report->failed) {
      return Refuse(connection, 500, "Internal Server Error", "The report could not be made.");
    }
    return SendReport(state, call->report);
  }
  if (*uploadSize != 0) {
    // A small body that nothing reads.
    *uploadSize = 0;
    return MHD_YES;
  }
  Request request;
  request.method = method;
  request.path = url;
  QueryTally query{&request};
  Http().get_connection_values(connection, MHD_GET_ARGUMENT_KIND, TakeArgument, &query);
  if (request.path == kStreamPath) return OpenStream(state, connection, request.method == "HEAD");
  if (request.path == kMetricsPath) return Send(connection, state.Metrics());
  Plan plan = state.site.Route(request);
  if (!plan.body) return Send(connection, plan.response);
  return StartReport(state, connection, *call, std::move(plan));
}

void DropLog(void*, const char*, va_list) {}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX decoded in place, except %00: a NUL would end the path early in C
// strings ("/days%00.html" is no name of /days), so it stays as it is.
size_t Unescape(void*, MHD_Connection*, char* text) {
  char* out = text;
  for (const char* in = text; *in != '\0';) {
    const int high = in[0] == '%' ? HexValue(in[1]) : -1;
    const int low = high >= 0 ? HexValue(in[2]) : -1;
    if (low >= 0 && (high | low) != 0) {
      *out++ = static_cast<char>(high * 16 + low);
      in += 3;
    } else {
      *out++ = *in++;
    }
  }
  *out = '\0';
  return static_cast<size_t>(out - text);
}

}  // namespace

void Server::State::FillStream(Stream& stream) {
  std::vector<Strike> strikes;
  if (!stream.started) {
    stream.started = true;
    stream.seq = feed.NextSeq();
    stream.pending = std::string("retry: ") + kStreamRetryMillis + "\n\n";
  } else if (!feed.StrikesFrom(stream.seq, kStrikesPerFill, strikes)) {
    // Too far behind for the strikes kept: start again from now.
    stream.seq = feed.NextSeq();
    stream.pending = Message("reset", "{}");
    stream.version = 0;
  }
  for (const Strike& strike : strikes) {
    stream.pending += "id: " + std::to_string(strike.seq) + "\n" + Message("strike", StrikeJson(strike));
    stream.seq = strike.seq + 1;
  }
  const uint64_t version = feed.Version();
  // The snapshot once the strikes are out, so it counts them all.
  if (strikes.size() < kStrikesPerFill && (version != stream.version || refreshRound != stream.refresh)) {
    stream.version = version;
    stream.refresh = refreshRound;
    // Its times ("ago", the countdown) may be a second old at most.
    const SteadyClock::time_point moment = SteadyClock::now();
    if (!nowMade || nowVersion != version || nowRound != refreshRound || moment - nowMadeAt > kSnapshotAge) {
      nowMessage = Message("now", NowJson(feed.Now(site.Time())));
      nowVersion = version;
      nowRound = refreshRound;
      nowMadeAt = moment;
      nowMade = true;
    }
    stream.pending += nowMessage;
  }
}

void Server::State::MakeReports() {
  std::unique_lock lock(reportsMutex);
  for (;;) {
    work.wait(lock, [this] { return workersStopping || !queue.empty(); });
    if (workersStopping) return;
    const std::shared_ptr<Report> report = queue.front();
    queue.pop_front();
    if (report->closed) continue;
    Response head = report->head;
    lock.unlock();
    std::string piece;
    bool more = false, failed = false;
    try {
      more = report->body->Next(head, piece);
    } catch (const std::exception&) {
      failed = true;
    }
    lock.lock();
    if (!report->answered) report->head = std::move(head);
    report->piece += piece;
    report->more = more && !failed;
    report->failed = failed;
    report->queued = false;
    if (!report->more) report->body.reset();
    if (report->suspended && !report->closed) {
      report->suspended = false;
      Http().resume_connection(report->connection);
    }
  }
}

void Server::State::ResumeStreams() {
  for (Stream* stream : streams) {
    if (!stream->suspended) continue;
    stream->suspended = false;
    Http().resume_connection(stream->connection);
  }
}

Server::Server(const Site& site, const LiveFeed& feed, Limits limits)
    : state_(std::make_unique<State>(site, feed, limits)) {}

Server::~Server() { Stop(); }

bool Server::Start(const ListenAddress& address, std::string& error) {
  if (!LoadHttp(error)) return false;
  sockaddr_storage storage{};
  if (address.ipv6) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(address.port);
    inet_pton(AF_INET6, address.host.c_str(), &in6->sin6_addr);
  } else {
    auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
    in4->sin_family = AF_INET;
    in4->sin_port = htons(address.port);
    inet_pton(AF_INET, address.host.c_str(), &in4->sin_addr);
  }
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
  if (address.ipv6) flags |= MHD_USE_IPv6;
  // [::] takes IPv4 clients too, whatever the system's default for it.
  if (address.ipv6 && ListensEverywhere(address)) flags |= MHD_USE_DUAL_STACK;
  State& state = *state_;
  state.daemon = Http().start_daemon(
      flags, address.port, nullptr, nullptr, Answer, &state,                                   //
      MHD_OPTION_SOCK_ADDR, &storage,                                                          //
      MHD_OPTION_THREAD_POOL_SIZE, state.limits.workers,                                       //
      MHD_OPTION_CONNECTION_LIMIT, state.limits.connections + kHardCapMargin,                  //
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, state.limits.connectionMemory,                       //
      MHD_OPTION_CONNECTION_TIMEOUT, state.limits.idleSeconds,                                 //
      MHD_OPTION_NOTIFY_CONNECTION, NotifyConnection, &state,                                  //
      MHD_OPTION_NOTIFY_COMPLETED, RequestCompleted, &state,                                   //
      MHD_OPTION_URI_LOG_CALLBACK, TakeCall, nullptr,                                          //
      MHD_OPTION_EXTERNAL_LOGGER, DropLog, nullptr,                                            //
      MHD_OPTION_UNESCAPE_CALLBACK, Unescape, nullptr,                                         //
      MHD_OPTION_END);
  if (state.daemon == nullptr) {
    error = "cannot listen on " + ListenText(address) + ": " + std::strerror(errno);
    return false;
  }
  for (unsigned i = 0; i < std::max(1u, state.limits.reportWorkers); ++i) {
    state.workers.emplace_back([&state] { state.MakeReports(); });
  }
  return true;
}

uint16_t Server::Port() const {
  if (state_->daemon == nullptr) return 0;
  const MHD_DaemonInfo* info = Http().get_daemon_info(state_->daemon, MHD_DAEMON_INFO_BIND_PORT);
  return info ? info->port : 0;
}

void Server::Tick(bool changed) {
  State& state = *state_;
  const SteadyClock::time_point now = SteadyClock::now();
  {
    std::lock_guard lock(state.streamsMutex);
    const bool refresh = now - state.lastRefresh >= state.limits.refresh;
    if (refresh) {
      state.lastRefresh = now;
      ++state.refreshRound;
    }
    if (changed || refresh) state.ResumeStreams();
  }
  std::lock_guard lock(state.connectionsMutex);
  for (Connection* connection : state.connections) {
    if (connection->inRequest || connection->cutOff || connection->fd < 0) continue;
    if (now - connection->waitingSince < state.limits.headDeadline) continue;
    // MHD has no deadline for a whole request head, only for silence; a
    // client sending a byte now and then is cut off here, and MHD closes
    // the connection when it sees the socket shut.
    shutdown(connection->fd, SHUT_RDWR);
    connection->cutOff = true;
  }
}

void Server::Stop() {
  State& state = *state_;
  if (state.daemon == nullptr) return;
  {
    std::lock_guard lock(state.streamsMutex);
    state.stopping = true;
    state.ResumeStreams();
  }
  {
    std::lock_guard lock(state.reportsMutex);
    state.workersStopping = true;
    state.work.notify_all();
  }
  for (std::thread& worker : state.workers) worker.join();
  state.workers.clear();
  {
    std::lock_guard lock(state.reportsMutex);
    state.queue.clear();
    for (Report* report : state.reports) {
      if (!report->suspended) continue;
      report->suspended = false;
      Http().resume_connection(report->connection);
    }
  }
  // Suspended connections must be resumed before the daemon stops; give
  // the workers a moment to end the streams.
  for (int i = 0; i < 100; ++i) {
    {
      std::lock_guard lock(state.streamsMutex);
      if (state.streams.empty()) break;
      state.ResumeStreams();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Http().stop_daemon(state.daemon);
  state.daemon = nullptr;
}

}  // namespace stormstat::serve
