#include "stormstat/front/alerts/mqtt.h"

#include <mosquitto.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "stormstat/lib/sources.h"

namespace stormstat {
namespace {

constexpr int kQos = 1;

struct Library {
  Library() { mosquitto_lib_init(); }
  ~Library() { mosquitto_lib_cleanup(); }
};

void InitLibrary() { static Library library; }

}  // namespace

std::unique_ptr<MqttPublisher> MqttPublisher::Start(const MqttSettings& settings,
                                                    std::function<void(const std::string&)> say, std::string& error) {
  InitLibrary();
  std::unique_ptr<MqttPublisher> publisher(new MqttPublisher());
  publisher->say_ = std::move(say);
  publisher->prefix_ = settings.topic.empty() ? DefaultTopicPrefix() : settings.topic;
  const int port = settings.port != 0 ? settings.port : (settings.cafile.empty() ? 1883 : 8883);
  const bool v6 = settings.host.find(':') != std::string::npos;
  publisher->where_ = (v6 ? "[" + settings.host + "]" : settings.host) + ":" + std::to_string(port);

  mosquitto* client = mosquitto_new(nullptr, true, publisher.get());
  if (client == nullptr) {
    error = "mqtt: no client: out of memory";
    return nullptr;
  }
  publisher->client_ = client;
  mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  if (!settings.auth.empty()) {
    MqttLogin login;
    if (!ReadMqttLogin(settings.auth, login, error, !settings.authFromSystemd)) {
      error = "--mqtt-auth " + error;
      return nullptr;
    }
    const int code =
        mosquitto_username_pw_set(client, login.user.c_str(), login.password.empty() ? nullptr : login.password.c_str());
    explicit_bzero(login.password.data(), login.password.size());
    if (code != MOSQ_ERR_SUCCESS) {
      error = "--mqtt-auth " + settings.auth + ": " + mosquitto_strerror(code);
      return nullptr;
    }
  }
  if (!settings.cafile.empty()) {
    if (access(settings.cafile.c_str(), R_OK) != 0) {
      error = "--mqtt-cafile " + settings.cafile + ": " + ErrorText(errno);
      return nullptr;
    }
    const int code = mosquitto_tls_set(client, settings.cafile.c_str(), nullptr, nullptr, nullptr, nullptr);
    if (code != MOSQ_ERR_SUCCESS) {
      error = "--mqtt-cafile " + settings.cafile + ": " + mosquitto_strerror(code);
      return nullptr;
    }
  }
  const std::string offline = "offline";
  mosquitto_will_set(client, AvailabilityTopic(publisher->prefix_).c_str(), static_cast<int>(offline.size()),
                     offline.data(), kQos, true);
  mosquitto_connect_callback_set(client, OnConnect);
  mosquitto_disconnect_callback_set(client, OnDisconnect);
  mosquitto_log_callback_set(client, OnLog);
  mosquitto_reconnect_delay_set(client, kMqttFirstRetry, kMqttLongestRetry, true);
  publisher->say_("mqtt: publishing to " + publisher->where_ + " under " + publisher->prefix_ + "/");
  const int code = mosquitto_connect_async(client, settings.host.c_str(), port, kMqttKeepAlive);
  if (code == MOSQ_ERR_INVAL) {
    error = "mqtt: " + publisher->where_ + ": " + mosquitto_strerror(code);
    return nullptr;
  }
  // A broker not there yet, a name not resolved yet, a certificate refused:
  // the network thread tries again.
  if (code != MOSQ_ERR_SUCCESS) {
    publisher->say_("mqtt: " + publisher->where_ + ": " + mosquitto_strerror(code) + "; trying again");
  }
  if (mosquitto_loop_start(client) != MOSQ_ERR_SUCCESS) {
    error = "mqtt: the network thread could not be started";
    return nullptr;
  }
  return publisher;
}

MqttPublisher::~MqttPublisher() {
  Stop();
  if (client_ != nullptr) mosquitto_destroy(client_);
}

void MqttPublisher::OnConnect(mosquitto*, void* self, int code) {
  auto* publisher = static_cast<MqttPublisher*>(self);
  std::lock_guard<std::mutex> hold(publisher->newsLock_);
  if (code == 0) {
    publisher->connected_ = true;
    ++publisher->connections_;
    publisher->lastLog_.clear();
    publisher->news_.push_back("connected");
  } else {
    publisher->news_.push_back(std::string("refused: ") + mosquitto_connack_string(code));
  }
}

void MqttPublisher::OnDisconnect(mosquitto*, void* self, int code) {
  auto* publisher = static_cast<MqttPublisher*>(self);
  std::lock_guard<std::mutex> hold(publisher->newsLock_);
  publisher->connected_ = false;
  if (code != 0) publisher->news_.push_back(std::string("connection lost: ") + mosquitto_strerror(code));
}

void MqttPublisher::OnLog(mosquitto*, void* self, int level, const char* text) {
  // What fails before a connection is made (a certificate refused) is
  // only told here.
  if ((level & (MOSQ_LOG_ERR | MOSQ_LOG_WARNING)) == 0 || text == nullptr) return;
  auto* publisher = static_cast<MqttPublisher*>(self);
  std::lock_guard<std::mutex> hold(publisher->newsLock_);
  if (text == publisher->lastLog_) return;
  publisher->lastLog_ = text;
  publisher->news_.push_back(std::string("library: ") + text);
}

bool MqttPublisher::Send(const std::string& topic, const std::string& payload, bool retain) {
  if (!connected_) return false;
  const int code = mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(),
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

void MqttPublisher::Strike(const AlertStrike& strike) {
  // Behind a backlog, in line, so that the order stays.
  if (backlog_.empty() && Greeted() && !fresh_ && Send(StrikeTopic(prefix_), StrikeJson(strike), false)) return;
  if (backlog_.size() == kStrikeBacklog) {
    backlog_.pop_front();
    ++dropped_;
  }
  backlog_.push_back(strike);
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
    } else if (item.rfind("library: ", 0) == 0) {
      say_("mqtt: " + where_ + ": " + item.substr(9));
    } else {
      fresh_ = false;
      say_("mqtt: " + where_ + ": " + item + "; trying again");
    }
  }
  if (!fresh_ || !connected_) return;
  bool sent = Send(AvailabilityTopic(prefix_), "online", true);
  for (const DiscoveryConfig& config : DiscoveryConfigs(prefix_, LPT_VERSION)) {
    sent = Send(config.topic, config.payload, true) && sent;
  }
  sent = Send(StateTopic(prefix_), std::string(AlertStateName(report.state)), true) && sent;
  sent = Send(RatesTopic(prefix_), RatesJson(report), true) && sent;
  stateSent_ = sent;
  lastState_ = report.state;
  size_t flushed = 0;
  while (!backlog_.empty() && Send(StrikeTopic(prefix_), StrikeJson(backlog_.front()), false)) {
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
  if (connected_) Send(AvailabilityTopic(prefix_), "offline", true);
  mosquitto_disconnect(client_);
  mosquitto_loop_stop(client_, false);
}

}  // namespace stormstat
