// What the alert says over MQTT, without the connection: the topics under
// the prefix, the JSON of a strike and of the rates, the Home Assistant
// discovery configs that make the station a device by itself, and the
// file the broker's user and password are read from.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "stormstat/engine/stormalert.h"

namespace stormstat {

// Retained: the alert's word ("quiet", "storm", "all_clear").
inline std::string StateTopic(const std::string& prefix) { return prefix + "/state"; }
// One message per strike, not retained.
inline std::string StrikeTopic(const std::string& prefix) { return prefix + "/strike"; }
// Retained, once a minute and at each change.
inline std::string RatesTopic(const std::string& prefix) { return prefix + "/rates"; }
// Retained "online"; the broker's last will says "offline".
inline std::string AvailabilityTopic(const std::string& prefix) { return prefix + "/availability"; }

// "stormlog/HOSTNAME" with this machine's name.
std::string DefaultTopicPrefix();

// {"time": "2026-07-14T15:32:07.125+02:00", "strength": 42}, with
// "late": true for a strike logged while the watch was not running.
std::string StrikeJson(const AlertStrike& strike, bool late = false);
// last_minute, last_10_minutes, last_hour, today, seconds_since_last and
// all_clear_in (null where there is none), with state, last_strike and
// last_strength beside them for the discovery's sensors.
std::string RatesJson(const AlertReport& report);

// The device's id in discovery topics and unique ids: one prefix, one id.
std::string NodeId(const std::string& prefix);

struct DiscoveryConfig {
  std::string topic;    // homeassistant/<component>/<node>/<object>/config
  std::string payload;  // JSON
};
// The station as one device: the storm binary sensor, the alert's state,
// the strike rates, the time since and of the last strike and its strength.
// `station`: the node id --mqtt-station names, instead of NodeId(prefix).
std::vector<DiscoveryConfig> DiscoveryConfigs(const std::string& prefix, const std::string& version,
                                              const std::string& station = "");
// The prefix of the station a retained discovery config is of; empty for
// one that is not of this program's making.
std::string ConfigOwner(const std::string& payload);

struct MqttLogin {
  std::string user;
  std::string password;
};
// User on the first line, password on the second (CR LF taken too). False
// with `error` set (never holding the password) for a file that cannot be
// read, is not a plain file, or (when `checkMode`) can be read or written
// by group or others. systemd's credentials are guarded by their folder and
// may carry an ACL's group bits: they are read without the mode check.
bool ReadMqttLogin(const std::string& path, MqttLogin& login, std::string& error, bool checkMode = true);

}  // namespace stormstat
