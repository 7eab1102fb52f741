// Where MQTT publishes and how it logs in: what --mqtt and its options
// say, apart from the rest of the command line.
#pragma once

#include <string>

namespace stormstat {

struct MqttSettings {
  std::string host;   // empty: no MQTT
  int port = 0;       // 0: 1883, or 8883 with a CA file
  std::string topic;  // empty: stormlog/HOSTNAME
  std::string auth;   // file of user and password
  bool authFromSystemd = false;  // systemd's credential: its folder guards it
  std::string cafile;
  std::string station;  // Home Assistant's node id; empty: made from the topic
};

}  // namespace stormstat
