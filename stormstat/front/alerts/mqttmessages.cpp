/*
 * Builds the texts the MQTT alert sends (topic prefix, node id, strike and rates JSON, Home
 * Assistant discovery configs) and reads two back: the owner named in a discovery config and the
 * login file. The functions share no state but depend on each other's words: the templates in
 * DiscoveryConfigs name fields that RatesJson must write, and ConfigOwner takes the prefix back
 * out of the availability_topic that DiscoveryConfigs puts in. A name changed on one side has to
 * change on the other.
 */
#include "stormstat/front/alerts/mqttmessages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "stormstat/front/nowjson.h"
#include "stormstat/front/alerts/stablehash.h"
#include "stormstat/lib/sources.h"

namespace stormstat {
namespace {

using nlohmann::json;

constexpr size_t kLongestLoginFile = 4096;

// Goes with the %08x in NodeId; one more byte there holds the closing zero.
constexpr size_t kHashDigits = 8;

// Letters, digits and hyphens, in segments that are not empty (a host's
// name): such a prefix becomes its node id with each / made _, the id
// people see.
bool PlainPrefix(const std::string& prefix) {
  // True at the start, so an empty prefix and a leading / both fail; "a//b" fails at its second /
  // and "a/" at the return. With no _ allowed and no empty segment, two plain prefixes cannot give
  // the same id, and none gives a double _.
  bool segmentEmpty = true;
  for (const char c : prefix) {
    if (c == '/') {
      if (segmentEmpty) return false;
      segmentEmpty = true;
      continue;
    }
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
    segmentEmpty = false;
  }
  return !segmentEmpty;
}

// Entity ids are lower case.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// ISO 8601 with the milliseconds the day file gives.
std::string IsoWithMillis(TrueMillis at) {
  std::string text = IsoWithOffset(at);
  char millis[8];
  // The remainder of a negative time is negative in C++, so it is shifted first: -1 gives 999, not
  // -001.
  std::snprintf(millis, sizeof millis, ".%03d", static_cast<int>(((at % 1000) + 1000) % 1000));
  // The date and time up to the seconds take 19 characters, so the milliseconds land before the
  // offset.
  return text.insert(19, millis);
}

json OrNull(bool known, int64_t value) { return known ? json(value) : json(nullptr); }

}  // namespace

std::string DefaultTopicPrefix() {
  // Zeroed, and gethostname is told one byte less, so a name cut short still ends in a zero.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "stormlog/station";
  std::string host = name;
  for (char& c : host) {
    // + and # are wildcards that a published topic may not hold, and a / would add a level to it.
    if (c == '+' || c == '#' || c == '/') c = '_';
  }
  return "stormlog/" + host;
}

// The id goes into retained topics and unique_ids, so the same prefix has to give the same id in
// every run; another rule here would announce a second set of entities beside the old one.
std::string NodeId(const std::string& prefix) {
  std::string node = prefix;
  for (char& c : node) {
    const bool fine = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!fine) c = '_';
  }
  if (PlainPrefix(prefix)) return node;
  // Any other prefix could meet another one once made an id
  // (stormlog/roof and stormlog_roof): its hash goes with it, behind a
  // double _ that no plain prefix gives.
  char hash[kHashDigits + 1];
  std::snprintf(hash, sizeof hash, "%08x", StableHash(prefix));
  return node + "__" + hash;
}

std::string StrikeJson(const AlertStrike& strike, bool late) {
  json message = {{"time", IsoWithMillis(strike.at)}, {"strength", strike.strength}};
  // Written only when true; a reader takes a missing field as not late.
  if (late) message["late"] = true;
  return message.dump();
}

std::string RatesJson(const AlertReport& report) {
  json rates = NowFields(report);
  // Null before the first strike, since 0 is a strength the receiver can give.
  rates["last_strength"] = OrNull(report.anyStrike, report.lastStrength);
  return rates.dump();
}

std::string ConfigOwner(const std::string& payload) {
  // With exceptions off, a broken payload becomes a discarded value, which is no object and ends
  // in the empty answer. OnMessage calls this from inside the C library with whatever the broker
  // kept, so it must not throw on bad JSON.
  const json config = json::parse(payload, nullptr, false);
  if (!config.is_object() || !config.contains("availability_topic") || !config["availability_topic"].is_string()) {
    return "";
  }
  const std::string topic = config["availability_topic"];
  const std::string end = "/availability";
  // "stormlog/roof/availability" has 26 characters, and without the 13 of the ending
  // "stormlog/roof" is left. A topic that is the ending alone has no prefix and counts as no
  // owner.
  if (topic.size() <= end.size() || topic.compare(topic.size() - end.size(), end.size(), end) != 0) return "";
  return topic.substr(0, topic.size() - end.size());
}

std::vector<DiscoveryConfig> DiscoveryConfigs(const std::string& prefix, const std::string& version,
                                              const std::string& station) {
  // A station given by hand is used as it stands, without NodeId's replacements or hash.
  const std::string node = station.empty() ? NodeId(prefix) : station;
  const json device = {{"identifiers", json::array({node})},
                       {"name", "Lightning station " + prefix.substr(prefix.rfind('/') + 1)},
                       {"model", "stormlog"},
                       {"sw_version", version}};
  // What every entity shares; the same device block in each groups them under one device. Only the
  // entity id is lowered: for node stormlog_Roof the unique_id stays stormlog_Roof_storm, while
  // the entity id is binary_sensor.stormlog_roof_storm.
  const auto base = [&](const char* domain, const std::string& object, const std::string& name) {
    return json{{"name", name},
                {"unique_id", node + "_" + object},
                {"default_entity_id", std::string(domain) + "." + Lower(node) + "_" + object},
                {"device", device},
                {"availability_topic", AvailabilityTopic(prefix)},
                {"payload_available", "online"},
                {"payload_not_available", "offline"}};
  };
  std::vector<DiscoveryConfig> configs;
  const auto add = [&](const std::string& component, const std::string& object, const json& config) {
    // MqttPublisher::StationConfigs subscribes to this shape with + for component and object, so
    // the levels must stay the same in both.
    configs.push_back({"homeassistant/" + component + "/" + node + "/" + object + "/config", config.dump()});
  };

  json storm = base("binary_sensor", "storm", "Storm");
  storm["state_topic"] = StateTopic(prefix);
  // Both quiet and all_clear read as OFF.
  storm["value_template"] = "{{ 'ON' if value == 'storm' else 'OFF' }}";
  storm["device_class"] = "safety";
  add("binary_sensor", "storm", storm);

  json state = base("sensor", "alert", "Storm alert");
  state["state_topic"] = StateTopic(prefix);
  state["device_class"] = "enum";
  // Has to list each word AlertStateName can send, as an enum sensor accepts no value outside its
  // options.
  state["options"] = json::array({"quiet", "storm", "all_clear"});
  state["icon"] = "mdi:weather-lightning";
  add("sensor", "alert", state);

  struct Rate {
    const char* object;
    const char* name;
    const char* field;
    const char* stateClass;
  };
  // The first three rise and fall, hence measurement; total_increasing takes a drop as the count
  // starting over, not as a negative amount.
  const Rate rates[] = {
      {"last_minute", "Strikes last minute", "last_minute", "measurement"},
      {"last_10_minutes", "Strikes last 10 minutes", "last_10_minutes", "measurement"},
      {"last_hour", "Strikes last hour", "last_hour", "measurement"},
      {"today", "Strikes today", "today", "total_increasing"},
  };
  for (const Rate& rate : rates) {
    json config = base("sensor", rate.object, rate.name);
    config["state_topic"] = RatesTopic(prefix);
    config["value_template"] = std::string("{{ value_json.") + rate.field + " }}";
    config["unit_of_measurement"] = "strikes";
    config["state_class"] = rate.stateClass;
    config["icon"] = "mdi:flash";
    add("sensor", rate.object, config);
  }

  struct Other {
    const char* object;
    const char* name;
    const char* field;
    const char* deviceClass;  // nullptr: none
    const char* unit;         // nullptr: none
    const char* stateClass;   // nullptr: none
  };
  const Other others[] = {
      {"last_strike", "Last strike", "last_strike", "timestamp", nullptr, nullptr},
      // The receiver's 0..127 has no physical unit: a measurement without one.
      {"last_strength", "Last strike strength", "last_strength", nullptr, nullptr, "measurement"},
      {"since_last", "Time since last strike", "seconds_since_last", "duration", "s", "measurement"},
      {"all_clear_in", "All clear in", "all_clear_in", "duration", "s", nullptr},
  };
  for (const Other& other : others) {
    json config = base("sensor", other.object, other.name);
    config["state_topic"] = RatesTopic(prefix);
    // A field that is null (no strike yet, no storm) leaves the sensor unknown.
    config["value_template"] = std::string("{{ value_json.") + other.field + " if value_json." + other.field +
                               " is not none else None }}";
    // A nullptr leaves the key out of the config instead of writing a null.
    if (other.deviceClass != nullptr) config["device_class"] = other.deviceClass;
    if (other.unit != nullptr) config["unit_of_measurement"] = other.unit;
    if (other.stateClass != nullptr) config["state_class"] = other.stateClass;
    add("sensor", other.object, config);
  }
  return configs;
}

bool ReadMqttLogin(const std::string& path, MqttLogin& login, std::string& error, bool checkMode) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = path + ": " + ErrorText(errno);
    return false;
  }
  struct stat info {};
  std::string text;
  // Checked on the open descriptor, not on the path, so the file examined is the one read even if
  // the path is replaced meanwhile.
  bool ok = fstat(fd, &info) == 0;
  if (!ok) {
    error = path + ": " + ErrorText(errno);
  } else if (!S_ISREG(info.st_mode)) {
    error = path + ": not a plain file";
    ok = false;
  } else if (checkMode && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(info.st_mode & 0777));
    error = path + ": group or others may read or change it (mode " + mode + "); chmod 600 it";
    ok = false;
  } else if (static_cast<size_t>(info.st_size) > kLongestLoginFile) {
    error = path + ": too long for a user and a password";
    ok = false;
  } else {
    char buffer[kLongestLoginFile + 1];
    size_t got = 0;
    while (got < sizeof buffer) {
      // A read may bring less than asked or be interrupted by a signal, so it goes on until 0, an
      // error or a full buffer.
      const ssize_t part = read(fd, buffer + got, sizeof buffer - got);
      if (part < 0 && errno == EINTR) continue;
      if (part <= 0) {
        if (part < 0) {
          error = path + ": " + ErrorText(errno);
          ok = false;
        }
        break;
      }
      got += static_cast<size_t>(part);
    }
    text.assign(buffer, got);
    explicit_bzero(buffer, got);
  }
  close(fd);
  if (!ok) return false;
  // Cuts the first line off text, without its line end: "user\r\nword\n" gives "user", then
  // "word". With no newline left the line is all the rest and text becomes empty, so a file of one
  // line gives an empty password, which Start passes on as none.
  const auto takeLine = [&text](std::string& line) {
    const size_t end = text.find('\n');
    line = text.substr(0, end);
    text = end == std::string::npos ? std::string() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
  };
  MqttLogin read;
  takeLine(read.user);
  takeLine(read.password);
  if (read.user.empty()) {
    error = path + ": no user on the first line";
    return false;
  }
  // Set only here, so a failed read leaves the caller's login as it was.
  login = std::move(read);
  return true;
}

}  // namespace stormstat
