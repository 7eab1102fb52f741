// The alert to an MQTT broker through libmosquitto. A network thread of our
// own connects, and after any failure (refused, lost, TLS, login) says why
// and tries again after a back-off that doubles up to half a minute, so a
// broker that is not there yet or goes away never holds up the watch and is
// never given up on. Each (re)connection brings the availability, the
// discovery configs and the retained state and rates anew, then the strikes
// that came meanwhile, oldest first, up to a bound; more are counted as
// dropped. A stop says "offline" and disconnects cleanly, so the broker
// keeps its last will to itself. The password is read from a file and goes
// nowhere but to the broker.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "stormstat/front/alerts/mqttmessages.h"
#include "stormstat/engine/stormalert.h"
#include "stormstat/front/alerts/mqttsettings.h"

struct mosquitto;
struct mosquitto_message;

namespace stormstat {

constexpr size_t kStrikeBacklog = 1000;
constexpr int kMqttKeepAlive = 30;        // s
constexpr int kMqttFirstRetry = 1;        // s, doubled up to
constexpr int kMqttLongestRetry = 30;     // s
// A clean stop waits this long at most for the broker to take the
// "offline" and the DISCONNECT.
constexpr int64_t kMqttStopWait = 2'000;  // ms
// The broker's retained state follows its SUBACK within this.
constexpr int64_t kMqttRetainedWait = 500;  // ms

class MqttPublisher {
 public:
  // Null with `error` set for settings that cannot work (the login file,
  // the CA file). `say` gets the connection's news, one line each, always
  // from the caller's thread (in Tend).
  static std::unique_ptr<MqttPublisher> Start(const MqttSettings& settings, std::function<void(const std::string&)> say,
                                              std::string& error);
  ~MqttPublisher();
  MqttPublisher(const MqttPublisher&) = delete;
  MqttPublisher& operator=(const MqttPublisher&) = delete;

  // The retained state and rates; the state only when `changes` holds one
  // or it was never sent on this connection.
  void Publish(const AlertReport& report, const std::vector<AlertChange>& changes);
  // `late`: logged while the watch was not running.
  void Strike(const AlertStrike& strike, bool late = false);
  // From the watch's loop: news of the connection, and what a new one needs.
  void Tend(const AlertReport& report);
  // "offline", then DISCONNECT; waits for the network thread.
  void Stop();
  // Before anything is published: the state the broker keeps retained
  // under the prefix (what a run before published), waiting at most
  // `millis` for the connection; false when there is none to be had.
  bool RetainedState(int64_t millis, AlertState& state);

 private:
  MqttPublisher() = default;
  struct Queued {
    AlertStrike strike;
    bool late = false;
  };
  bool Send(const std::string& topic, const std::string& payload, bool retain);
  void Run();
  // One connection from its attempt to its end; the reason it ended, or
  // empty after a stop.
  std::string Attempt();
  void Tell(const std::string& item);
  std::string LibraryError();
  bool WaitOrStop(int64_t millis);
  void Disconnect();
  static void OnConnect(mosquitto*, void* self, int code);
  static void OnDisconnect(mosquitto*, void* self, int code);
  static void OnLog(mosquitto*, void* self, int level, const char* text);
  static void OnPublish(mosquitto*, void* self, int mid);
  std::string StationConfigs() const;
  bool RetainedKnown();
  void SendDiscovery();
  void CheckStation();
  static void OnSubscribe(mosquitto*, void* self, int mid, int count, const int* granted);
  static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);

  mosquitto* client_ = nullptr;
  std::function<void(const std::string&)> say_;
  std::string prefix_;
  std::string host_;
  std::string station_;  // --mqtt-station; empty: the node id from the prefix
  bool stationChecked_ = false;
  bool stationTaken_ = false;
  int port_ = 0;
  std::string where_;  // host:port for the journal
  std::atomic<bool> connected_{false};
  // A connection counts for sending only once Tend has greeted it: the
  // network thread may connect between two ticks, and a state sent then
  // would go out again with the greeting.
  std::atomic<uint64_t> connections_{0};
  uint64_t greeted_ = 0;
  std::mutex newsLock_;
  std::condition_variable wake_;
  bool stopping_ = false;          // under newsLock_
  std::vector<std::string> news_;  // from the network thread
  // The broker's retained state, under newsLock_.
  bool subscribed_ = false;  // every SUBACK of the first connection in
  int subscriptions_ = 0;
  std::string takenBy_;  // the prefix of another station with configs under --mqtt-station
  std::chrono::steady_clock::time_point subscribedAt_;
  bool retainedKnown_ = false;
  AlertState retained_ = AlertState::Quiet;
  // Of the attempt under way (network thread only): why the broker said
  // no, and the library's last complaint.
  std::string refusal_;
  std::string libraryError_;  // under newsLock_
  bool accepted_ = false;
  std::thread network_;
  bool fresh_ = false;  // connected, nothing sent yet
  bool Greeted() const { return connected_ && greeted_ == connections_; }
  bool stateSent_ = false;
  AlertState lastState_ = AlertState::Quiet;
  std::deque<Queued> backlog_;
  uint64_t dropped_ = 0;
  bool stopped_ = false;
  std::atomic<int> offlineMid_{-1};  // the stop's "offline", until the broker has it
  std::atomic<bool> offlineAcked_{false};
};

}  // namespace stormstat
