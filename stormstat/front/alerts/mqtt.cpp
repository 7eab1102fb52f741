#include "stormstat/front/alerts/mqtt.h"

#include <fcntl.h>
#include <mosquitto.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include "stormstat/front/alerts/mosquittocalls.h"
#include "stormstat/lib/sources.h"

namespace stormstat {
namespace {

constexpr int kQos = 1;
constexpr int kLoopStepMillis = 200;

// The library opens its socket without close-on-exec; a hook started
// meanwhile is kept from it by the spawn as well.
void KeepFromChildren(mosquitto* client) {
  const int fd = Mosquitto().socket(client);
  if (fd >= 0) fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
}

// The connect of the library's socket finished: 0, or its errno. Over TLS
// the library starts its handshake on a socket still connecting, and on
// one the broker refused it spins until its own time-out (the refusal went
// to the handshake's first write, `pending`): so the connect is waited for
// here, in steps that look at `stopping`.
template <typename Stopping>
int ConnectResult(mosquitto* client, int pending, Stopping stopping) {
  constexpr int kConnectWaitSteps = 50;  // of kLoopStepMillis: 10 s
  const int fd = Mosquitto().socket(client);
  if (fd < 0) return 0;
  for (int step = 0; step < kConnectWaitSteps && !stopping(); ++step) {
    pollfd socket{fd, POLLOUT, 0};
    const int ready = poll(&socket, 1, kLoopStepMillis);
    if (ready < 0 && errno != EINTR) return errno;
    if (ready <= 0) continue;
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    if (error == 0 && (socket.revents & (POLLERR | POLLHUP)) != 0) error = pending != 0 ? pending : ECONNREFUSED;
    return error;
  }
  return stopping() ? 0 : ETIMEDOUT;
}

}  // namespace

std::unique_ptr<MqttPublisher> MqttPublisher::Start(const MqttSettings& settings,
                                                    std::function<void(const std::string&)> say, std::string& error) {
  if (!LoadMosquitto(error)) return nullptr;
  std::unique_ptr<MqttPublisher> publisher(new MqttPublisher());
  publisher->say_ = std::move(say);
  publisher->prefix_ = settings.topic.empty() ? DefaultTopicPrefix() : settings.topic;
  publisher->host_ = settings.host;
  publisher->station_ = settings.station;
  publisher->port_ = settings.port != 0 ? settings.port : (settings.cafile.empty() ? 1883 : 8883);
  const bool v6 = settings.host.find(':') != std::string::npos;
  publisher->where_ = (v6 ? "[" + settings.host + "]" : settings.host) + ":" + std::to_string(publisher->port_);

  mosquitto* client = Mosquitto().create(nullptr, true, publisher.get());
  if (client == nullptr) {
    error = "mqtt: no client: out of memory";
    return nullptr;
  }
  publisher->client_ = client;
  Mosquitto().int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  // The network thread is ours; publishing from the watch's thread goes
  // through the library's locks.
  Mosquitto().threaded_set(client, true);
  if (!settings.auth.empty()) {
    MqttLogin login;
    if (!ReadMqttLogin(settings.auth, login, error, !settings.authFromSystemd)) {
      error = "--mqtt-auth " + error;
      return nullptr;
    }
    const int code =
        Mosquitto().username_pw_set(client, login.user.c_str(), login.password.empty() ? nullptr : login.password.c_str());
    explicit_bzero(login.password.data(), login.password.size());
    if (code != MOSQ_ERR_SUCCESS) {
      error = "--mqtt-auth " + settings.auth + ": " + Mosquitto().strerror(code);
      return nullptr;
    }
  }
  if (!settings.cafile.empty()) {
    if (access(settings.cafile.c_str(), R_OK) != 0) {
      error = "--mqtt-cafile " + settings.cafile + ": " + ErrorText(errno);
      return nullptr;
    }
    const int code = Mosquitto().tls_set(client, settings.cafile.c_str(), nullptr, nullptr, nullptr, nullptr);
    if (code != MOSQ_ERR_SUCCESS) {
      error = "--mqtt-cafile " + settings.cafile + ": " + Mosquitto().strerror(code);
      return nullptr;
    }
  }
  const std::string offline = "offline";
  Mosquitto().will_set(client, AvailabilityTopic(publisher->prefix_).c_str(), static_cast<int>(offline.size()),
                     offline.data(), kQos, true);
  Mosquitto().connect_callback_set(client, OnConnect);
  Mosquitto().subscribe_callback_set(client, OnSubscribe);
  Mosquitto().message_callback_set(client, OnMessage);
  Mosquitto().disconnect_callback_set(client, OnDisconnect);
  Mosquitto().log_callback_set(client, OnLog);
  Mosquitto().publish_callback_set(client, OnPublish);
  publisher->say_("mqtt: publishing to " + publisher->where_ + " under " + publisher->prefix_ + "/");
  try {
    publisher->network_ = std::thread([raw = publisher.get()] { raw->Run(); });
  } catch (const std::system_error&) {
    error = "mqtt: the network thread could not be started";
    return nullptr;
  }
  return publisher;
}

MqttPublisher::~MqttPublisher() {
  Stop();
  if (client_ != nullptr) Mosquitto().destroy(client_);
}

void MqttPublisher::Tell(const std::string& item) {
  std::lock_guard<std::mutex> hold(newsLock_);
  news_.push_back(item);
}

bool MqttPublisher::WaitOrStop(int64_t millis) {
  std::unique_lock<std::mutex> hold(newsLock_);
  return wake_.wait_for(hold, std::chrono::milliseconds(millis), [this] { return stopping_; });
}

void MqttPublisher::Run() {
  int retry = kMqttFirstRetry;
  for (;;) {
    const std::string reason = Attempt();
    {
      std::lock_guard<std::mutex> hold(newsLock_);
      if (stopping_) return;
    }
    // A connection the broker took starts the back-off anew; each failure
    // is told once, with the wait that follows it.
    if (accepted_) retry = kMqttFirstRetry;
    Tell("failed: " + reason + "; trying again in " + std::to_string(retry) + " s");
    if (WaitOrStop(retry * int64_t{1000})) return;
    retry = std::min(retry * 2, kMqttLongestRetry);
  }
}

std::string MqttPublisher::Attempt() {
  refusal_.clear();
  {
    std::lock_guard<std::mutex> hold(newsLock_);
    libraryError_.clear();
  }
  accepted_ = false;
  errno = 0;
  // Each try from the settings anew: a first one that failed early may
  // have left the library without them.
  int code = Mosquitto().connect_async(client_, host_.c_str(), port_, kMqttKeepAlive);
  int saved = errno;
  KeepFromChildren(client_);
  if (code == MOSQ_ERR_SUCCESS) {
    const int refused = ConnectResult(client_, saved, [this] {
      std::lock_guard<std::mutex> hold(newsLock_);
      return stopping_;
    });
    if (refused != 0) {
      code = MOSQ_ERR_ERRNO;
      saved = refused;
      errno = 0;
    }
  }
  if (code == MOSQ_ERR_SUCCESS) {
    for (;;) {
      {
        std::lock_guard<std::mutex> hold(newsLock_);
        if (stopping_) break;
      }
      code = Mosquitto().loop(client_, kLoopStepMillis, 1);
      if (code != MOSQ_ERR_SUCCESS) break;
    }
  }
  const int after = code == MOSQ_ERR_SUCCESS ? 0 : errno;
  {
    // Still connected: the stop disconnects cleanly.
    std::lock_guard<std::mutex> hold(newsLock_);
    if (stopping_) return "";
  }
  connected_ = false;
  std::string why;
  if (!refusal_.empty()) {
    why = "refused: " + refusal_;
  } else if (!LibraryError().empty()) {
    why = LibraryError();
  } else if (code == MOSQ_ERR_ERRNO && (after != 0 || saved != 0)) {
    why = ErrorText(after != 0 ? after : saved);
  } else if (code == MOSQ_ERR_CONN_LOST || code == MOSQ_ERR_ERRNO) {
    why = accepted_ ? "" : "the connection failed";
  } else {
    why = Mosquitto().strerror(code);
  }
  if (!accepted_) return why;
  return why.empty() ? "connection lost" : "connection lost: " + why;
}

std::string MqttPublisher::LibraryError() {
  std::lock_guard<std::mutex> hold(newsLock_);
  return libraryError_;
}

void MqttPublisher::Disconnect() {
  // After the network thread: the broker's answer to the "offline" is read
  // first, since a socket closed with an answer unread is reset, and the
  // broker may lose the DISCONNECT with it and send the will after all.
  if (!connected_) return;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMqttStopWait);
  while (connected_ && offlineMid_ >= 0 && !offlineAcked_ && std::chrono::steady_clock::now() < until) {
    if (Mosquitto().loop(client_, kLoopStepMillis, 1) != MOSQ_ERR_SUCCESS) break;
  }
  Mosquitto().disconnect(client_);
  while (connected_ && std::chrono::steady_clock::now() < until) {
    if (Mosquitto().loop(client_, kLoopStepMillis, 1) != MOSQ_ERR_SUCCESS) break;
  }
}

void MqttPublisher::OnPublish(mosquitto*, void* self, int mid) {
  auto* publisher = static_cast<MqttPublisher*>(self);
  if (mid == publisher->offlineMid_) publisher->offlineAcked_ = true;
}

void MqttPublisher::OnConnect(mosquitto* client, void* self, int code) {
  auto* publisher = static_cast<MqttPublisher*>(self);
  if (code == 0) {
    KeepFromChildren(client);
    publisher->accepted_ = true;
    publisher->connected_ = true;
    // The first connection reads what the broker keeps of the state, for
    // a start that has nothing kept of its own.
    if (++publisher->connections_ == 1) {
      Mosquitto().subscribe(client, nullptr, StateTopic(publisher->prefix_).c_str(), kQos);
      // A name given by hand may be another station's already: its
      // configs kept on the broker say whose.
      if (!publisher->station_.empty()) {
        Mosquitto().subscribe(client, nullptr, publisher->StationConfigs().c_str(), kQos);
      }
    }
    publisher->Tell("connected");
  } else {
    // "Connection Refused: not authorised." -> "not authorised"
    std::string why = Mosquitto().connack_string(code);
    const size_t colon = why.find(": ");
    if (colon != std::string::npos) why.erase(0, colon + 2);
    if (!why.empty() && why.back() == '.') why.pop_back();
    publisher->refusal_ = why;
  }
}

void MqttPublisher::OnSubscribe(mosquitto*, void* self, int, int, const int*) {
  auto* publisher = static_cast<MqttPublisher*>(self);
  std::lock_guard<std::mutex> hold(publisher->newsLock_);
  publisher->subscribedAt_ = std::chrono::steady_clock::now();
  publisher->subscribed_ = ++publisher->subscriptions_ == (publisher->station_.empty() ? 1 : 2);
}

void MqttPublisher::OnMessage(mosquitto* client, void* self, const mosquitto_message* message) {
  auto* publisher = static_cast<MqttPublisher*>(self);
  // Only the retained one: what this run publishes comes back unretained.
  if (message == nullptr || !message->retain || message->payload == nullptr || message->topic == nullptr) return;
  const std::string word(static_cast<const char*>(message->payload), static_cast<size_t>(message->payloadlen));
  std::lock_guard<std::mutex> hold(publisher->newsLock_);
  if (message->topic != StateTopic(publisher->prefix_)) {
    const std::string owner = ConfigOwner(word);
    if (!owner.empty() && owner != publisher->prefix_) publisher->takenBy_ = owner;
    return;
  }
  for (const AlertState state : {AlertState::Quiet, AlertState::Storm, AlertState::AllClear}) {
    if (word == AlertStateName(state)) {
      publisher->retained_ = state;
      publisher->retainedKnown_ = true;
    }
  }
  Mosquitto().unsubscribe(client, nullptr, StateTopic(publisher->prefix_).c_str());
}

std::string MqttPublisher::StationConfigs() const { return "homeassistant/+/" + station_ + "/+/config"; }

bool MqttPublisher::RetainedKnown() {
  std::lock_guard<std::mutex> hold(newsLock_);
  return subscribed_ && std::chrono::steady_clock::now() - subscribedAt_ >= std::chrono::milliseconds(kMqttRetainedWait);
}

void MqttPublisher::SendDiscovery() {
  for (const DiscoveryConfig& config : DiscoveryConfigs(prefix_, LPT_VERSION, station_)) {
    Send(config.topic, config.payload, true);
  }
}

void MqttPublisher::CheckStation() {
  // Once, when the broker has said what it keeps under the name.
  if (stationChecked_ || !RetainedKnown()) return;
  stationChecked_ = true;
  Mosquitto().unsubscribe(client_, nullptr, StationConfigs().c_str());
  std::string owner;
  {
    std::lock_guard<std::mutex> hold(newsLock_);
    owner = takenBy_;
  }
  if (!owner.empty()) {
    stationTaken_ = true;
    say_("mqtt: the station name " + station_ + " is another station's on this broker (under " + owner +
         "/): its discovery configs are left as they are; give this one another --mqtt-station");
    return;
  }
  if (Greeted()) SendDiscovery();
}

bool MqttPublisher::RetainedState(int64_t millis, AlertState& state) {
  const auto start = std::chrono::steady_clock::now();
  const auto until = start + std::chrono::milliseconds(millis);
  std::unique_lock<std::mutex> hold(newsLock_);
  // The broker sends what it keeps right after its SUBACK.
  const auto done = [&] {
    const auto now = std::chrono::steady_clock::now();
    return retainedKnown_ || now >= until ||
           (subscribed_ && now - subscribedAt_ >= std::chrono::milliseconds(kMqttRetainedWait));
  };
  while (!done()) {
    hold.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    hold.lock();
  }
  if (retainedKnown_) state = retained_;
  return retainedKnown_;
}

void MqttPublisher::OnDisconnect(mosquitto*, void* self, int) {
  static_cast<MqttPublisher*>(self)->connected_ = false;
}

void MqttPublisher::OnLog(mosquitto*, void* self, int level, const char* text) {
  // What fails before a connection is made (a certificate refused) is
  // only told here; the attempt's end tells it.
  if ((level & MOSQ_LOG_ERR) == 0 || text == nullptr) return;
  auto* publisher = static_cast<MqttPublisher*>(self);
  std::lock_guard<std::mutex> hold(publisher->newsLock_);
  publisher->libraryError_ = text;
}

bool MqttPublisher::Send(const std::string& topic, const std::string& payload, bool retain) {
  if (!connected_) return false;
  const int code = Mosquitto().publish(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(),
                                     kQos, retain);
  return code == MOSQ_ERR_SUCCESS;
}

void MqttPublisher::Publish(const AlertReport& report, const std::vector<AlertChange>& changes) {
  if (!Greeted() || fresh_) return;  // Tend sends all of it on the new connection
  if (!changes.empty() || !stateSent_ || report.state != lastState_) {
    stateSent_ = Send(StateTopic(prefix_), std::string(AlertStateName(report.state)), true);
    lastState_ = report.state;
  }
  Send(RatesTopic(prefix_), RatesJson(report), true);
}

void MqttPublisher::Strike(const AlertStrike& strike, bool late) {
  // Behind a backlog, in line, so that the order stays.
  if (backlog_.empty() && Greeted() && !fresh_ && Send(StrikeTopic(prefix_), StrikeJson(strike, late), false)) return;
  if (backlog_.size() == kStrikeBacklog) {
    backlog_.pop_front();
    ++dropped_;
  }
  backlog_.push_back({strike, late});
}

void MqttPublisher::Tend(const AlertReport& report) {
  std::vector<std::string> news;
  uint64_t connections = 0;
  {
    std::lock_guard<std::mutex> hold(newsLock_);
    news.swap(news_);
    connections = connections_;
  }
  for (const std::string& item : news) {
    if (item == "connected") {
      fresh_ = true;
      greeted_ = connections;
      say_("mqtt: connected to " + where_);
    } else {
      fresh_ = false;
      say_("mqtt: " + where_ + ": " + item.substr(item.find(' ') + 1));
    }
  }
  if (!station_.empty()) CheckStation();
  if (!fresh_ || !Greeted()) return;
  bool sent = Send(AvailabilityTopic(prefix_), "online", true);
  // A name given by hand waits for the broker's word on it.
  if (station_.empty() || (stationChecked_ && !stationTaken_)) SendDiscovery();
  sent = Send(StateTopic(prefix_), std::string(AlertStateName(report.state)), true) && sent;
  sent = Send(RatesTopic(prefix_), RatesJson(report), true) && sent;
  stateSent_ = sent;
  lastState_ = report.state;
  size_t flushed = 0;
  while (!backlog_.empty() && Send(StrikeTopic(prefix_), StrikeJson(backlog_.front().strike, backlog_.front().late), false)) {
    backlog_.pop_front();
    ++flushed;
  }
  if (flushed > 0) say_("mqtt: " + std::to_string(flushed) + " strikes of the outage sent");
  if (dropped_ > 0) {
    say_("mqtt: " + std::to_string(dropped_) + " strikes of the outage dropped (at most " +
         std::to_string(kStrikeBacklog) + " are kept)");
    dropped_ = 0;
  }
  fresh_ = !sent || !backlog_.empty();
}

void MqttPublisher::Stop() {
  if (stopped_ || client_ == nullptr) return;
  stopped_ = true;
  if (Greeted()) {
    const std::string offline = "offline";
    int mid = -1;
    if (Mosquitto().publish(client_, &mid, AvailabilityTopic(prefix_).c_str(), static_cast<int>(offline.size()),
                          offline.data(), kQos, true) == MOSQ_ERR_SUCCESS) {
      offlineMid_ = mid;
    }
  }
  {
    std::lock_guard<std::mutex> hold(newsLock_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (network_.joinable()) network_.join();
  Disconnect();
}

}  // namespace stormstat
