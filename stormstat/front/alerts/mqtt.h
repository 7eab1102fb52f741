// The alert to an MQTT broker through libmosquitto: its network thread
// connects, and reconnects with back-off, so a broker that goes away never
// holds up the watch. Each (re)connection brings the availability, the
// discovery configs and the retained state and rates anew, then the strikes
// that came meanwhile, oldest first, up to a bound; more are counted as
// dropped. The password is read from a file and goes nowhere but to the
// broker.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "stormstat/front/alerts/mqttmessages.h"
#include "stormstat/engine/stormalert.h"
#include "stormstat/front/alerts/mqttsettings.h"

struct mosquitto;

namespace stormstat {

constexpr size_t kStrikeBacklog = 1000;
constexpr int kMqttKeepAlive = 30;        // s
constexpr int kMqttFirstRetry = 1;        // s, doubled up to
constexpr int kMqttLongestRetry = 30;     // s

class MqttPublisher {
 public:
  // Null with `error` set for settings that cannot work (the login file,
  // the CA file). `say` gets the
  // connection's news, one line each.
  static std::unique_ptr<MqttPublisher> Start(const MqttSettings& settings, std::function<void(const std::string&)> say,
                                              std::string& error);
  ~MqttPublisher();
  MqttPublisher(const MqttPublisher&) = delete;
  MqttPublisher& operator=(const MqttPublisher&) = delete;

  // The retained state and rates; the state only when `changes` holds one
  // or it was never sent on this connection.
  void Publish(const AlertReport& report, const std::vector<AlertChange>& changes);
  void Strike(const AlertStrike& strike);
  // From the watch's loop: news of the connection, and what a new one needs.
  void Tend(const AlertReport& report);
  // "offline", then the disconnection; waits for the network thread.
  void Stop();

 private:
  MqttPublisher() = default;
  bool Send(const std::string& topic, const std::string& payload, bool retain);
  static void OnConnect(mosquitto*, void* self, int code);
  static void OnDisconnect(mosquitto*, void* self, int code);
  static void OnLog(mosquitto*, void* self, int level, const char* text);

  mosquitto* client_ = nullptr;
  std::function<void(const std::string&)> say_;
  std::string prefix_;
  std::string where_;  // host:port for the journal
  std::atomic<bool> connected_{false};
  // A connection counts for sending only once Tend has greeted it: the
  // network thread may connect between two ticks, and a state sent then
  // would go out again with the greeting.
  std::atomic<uint64_t> connections_{0};
  uint64_t greeted_ = 0;
  std::mutex newsLock_;
  std::vector<std::string> news_;  // from the network thread
  std::string lastLog_;            // the library's last complaint, told once
  bool fresh_ = false;             // connected, nothing sent yet
  bool Greeted() const { return connected_ && greeted_ == connections_; }
  bool stateSent_ = false;
  AlertState lastState_ = AlertState::Quiet;
  std::deque<AlertStrike> backlog_;
  uint64_t dropped_ = 0;
  bool stopped_ = false;
};

}  // namespace stormstat
