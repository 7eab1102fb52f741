// The MQTT payloads and the login file, without a broker: nulls where
// nothing is known, and the login file's refusals (which never show the
// password).
#include "stormstat/front/alerts/mqttmessages.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "fixture.h"

namespace {

using stormstattest::TempFolder;

// Checks that unknown values reach the JSON as null, and that a known zero stays a number.
TEST(MqttMessagesTest, RatesSayNullWhereNothingIsKnown) {
  const stormstattest::ZoneForTest utc("UTC0");
  // The timestamps expected below end in +00:00, so the test pins the zone to UTC for its whole
  // scope instead of relying on the machine's setting.
  stormstat::AlertReport report;
  auto rates = nlohmann::json::parse(stormstat::RatesJson(report));
  EXPECT_EQ(rates["state"], "quiet");
  EXPECT_TRUE(rates["seconds_since_last"].is_null());
  EXPECT_TRUE(rates["all_clear_in"].is_null());
  EXPECT_TRUE(rates["last_strike"].is_null());

  report.state = stormstat::AlertState::Storm;
  report.anyStrike = true;
  // Milliseconds since the epoch: 1'784'030'400 seconds is 2026-07-14 12:00:00 UTC, and the last
  // 250 are the fraction. The rates payload drops that fraction; the strike payload keeps it.
  report.lastStrike = 1'784'030'400'250;
  report.lastStrength = 7;
  // Zero is the edge case here: once a strike is known it must come out as 0, not as the null
  // expected above.
  report.secondsSinceLast = 0;
  report.allClearIn = 1800;
  report.lastMinute = 1;
  report.today = 12;
  rates = nlohmann::json::parse(stormstat::RatesJson(report));
  EXPECT_EQ(rates["state"], "storm");
  EXPECT_EQ(rates["seconds_since_last"], 0);
  EXPECT_EQ(rates["all_clear_in"], 1800);
  EXPECT_EQ(rates["last_strike"], "2026-07-14T12:00:00+00:00");
  EXPECT_EQ(rates["last_strength"], 7);
  EXPECT_EQ(rates["last_minute"], 1);
  EXPECT_EQ(rates["today"], 12);
  // The strike keeps the day file's milliseconds: a burst in one second
  // stays in its order.
  EXPECT_EQ(stormstat::StrikeJson({report.lastStrike, 7}), R"({"strength":7,"time":"2026-07-14T12:00:00.250+00:00"})");
  // Adding 750 to the 250 ms already there carries into the next second, giving 12:00:01.000 with
  // its zeros still written. The true argument adds the "late" key, which the call above leaves
  // out altogether. Both checks compare the whole string, so key order and spacing count too.
  EXPECT_EQ(stormstat::StrikeJson({report.lastStrike + 750, 7}, true),
            R"({"late":true,"strength":7,"time":"2026-07-14T12:00:01.000+00:00"})");
}

TEST(MqttMessagesTest, TheLoginFileIsTakenOnlyWhenOnlyItsOwnerMayReadIt) {
  TempFolder folder;
  const std::string secret = "s3cr3t pass";
  // The accepted rows cover CRLF line ends, a read-only file and a missing password line. Each
  // refused mode adds a single bit to 0600: group read, others read or group write.
  const struct {
    const char* content;
    mode_t mode;
    const char* user;   // nullptr: refused
    const char* error;  // after "PATH: "
  } cases[] = {
      {"station\nsecret\n", 0600, "station", nullptr},
      {"station\r\nsecret\r\n", 0400, "station", nullptr},
      {"station", 0600, "station", nullptr},
      {"station\nsecret\n", 0640, nullptr, "group or others may read or change it (mode 640); chmod 600 it"},
      {"station\nsecret\n", 0604, nullptr, "group or others may read or change it (mode 604); chmod 600 it"},
      {"station\nsecret\n", 0620, nullptr, "group or others may read or change it (mode 620); chmod 600 it"},
      {"\nsecret\n", 0600, nullptr, "no user on the first line"},
  };
  for (const auto& c : cases) {
    std::string content = c.content;
    const size_t at = content.find("secret");
    // The word "secret" in a row is only a placeholder. The real password holds a space, so an
    // accepted row also proves that the line is not cut at blanks. The position found is kept,
    // because it later tells whether a password is expected at all.
    if (at != std::string::npos) content.replace(at, 6, secret);
    const std::string path = folder.Write("login", content);
    // The mode is set explicitly after writing, since the permissions a new file gets depend on
    // the umask.
    chmod(path.c_str(), c.mode);
    stormstat::MqttLogin login;
    std::string error;
    EXPECT_EQ(stormstat::ReadMqttLogin(path, login, error), c.user != nullptr) << c.content;
    if (c.user != nullptr) {
      EXPECT_EQ(login.user, c.user);
      // A file with only a user line is accepted, and its password is then empty.
      EXPECT_EQ(login.password, at != std::string::npos ? secret : "");
    } else {
      EXPECT_EQ(error, path + ": " + c.error);
      EXPECT_EQ(error.find(secret), std::string::npos);
    }
  }
  stormstat::MqttLogin login;
  std::string error;
  EXPECT_FALSE(stormstat::ReadMqttLogin(folder / "none", login, error));
  EXPECT_EQ(error, (folder / "none") + ": No such file or directory");
  // With no group or others bits set, the mode cannot be the reason for refusal, so the error must
  // come from the path being a folder.
  chmod(folder.Path().c_str(), 0700);
  EXPECT_FALSE(stormstat::ReadMqttLogin(folder.Path(), login, error));
  EXPECT_EQ(error, folder.Path() + ": not a plain file");
}

TEST(MqttMessagesTest, DiscoveryNamesTheDeviceAfterThePrefix) {
  const auto configs = stormstat::DiscoveryConfigs("stormlog/roof", "9.9");
  // An assert rather than an expect, because the lines below index into the list and must not run
  // on an empty one.
  ASSERT_EQ(configs.size(), 10u);
  EXPECT_EQ(configs[0].topic, "homeassistant/binary_sensor/stormlog_roof/storm/config");
  const auto storm = nlohmann::json::parse(configs[0].payload);
  EXPECT_EQ(storm["state_topic"], "stormlog/roof/state");
  EXPECT_EQ(storm["device"]["name"], "Lightning station roof");
  EXPECT_EQ(storm["device"]["sw_version"], "9.9");
  EXPECT_EQ(storm["unique_id"], "stormlog_roof_storm");
  // Home Assistant's entity id as the README names it; object_id is gone.
  EXPECT_EQ(storm["default_entity_id"], "binary_sensor.stormlog_roof_storm");
  for (const auto& config : configs) {
    const auto payload = nlohmann::json::parse(config.payload);
    EXPECT_FALSE(payload.contains("object_id")) << config.topic;
    // "homeassistant/" is 14 characters long, so the component runs from there to the next slash,
    // as in "binary_sensor".
    const std::string component = config.topic.substr(14, config.topic.find('/', 14) - 14);
    EXPECT_EQ(payload["default_entity_id"], component + "." + payload["unique_id"].get<std::string>());
    if (payload["unique_id"] == "stormlog_roof_last_strength") {
      EXPECT_EQ(payload["state_class"], "measurement");
    }
  }
  const auto upper = nlohmann::json::parse(stormstat::DiscoveryConfigs("stormlog/Roof", "9.9")[0].payload);
  EXPECT_EQ(upper["unique_id"], "stormlog_Roof_storm");
  // The unique id keeps the prefix's capital while the entity id is lowered, so stations "roof"
  // and "Roof" differ in the first but not in the second.
  EXPECT_EQ(upper["default_entity_id"], "binary_sensor.stormlog_roof_storm") << "entity ids are lower case";
}

// Whatever another program left retained under a node id is read without
// harm: only a config of this program's shape names its station.
TEST(MqttMessagesTest, AConfigNamesItsStationOnlyWhenItIsOfOurMaking) {
  // An empty owner means the payload names no station. That covers a topic without a prefix, a
  // value that is not a string, a missing key, and text that is not valid JSON, which must not
  // throw out of the call.
  const struct {
    const char* payload;
    const char* owner;
  } cases[] = {
      {R"({"availability_topic":"stormlog/roof/availability"})", "stormlog/roof"},
      {R"({"availability_topic":"availability"})", ""},
      {R"({"availability_topic":7})", ""},
      {R"({"state_topic":"x/state"})", ""},
      {"[1,2", ""},
      {"", ""},
      {"ON", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(stormstat::ConfigOwner(c.payload), c.owner) << c.payload;
  // With the node id given as a third argument, the owner must still be the full prefix, as it is
  // read from the payload and not from the topic.
  for (const auto& config : stormstat::DiscoveryConfigs("stormlog/roof", "9.9", "roof")) {
    EXPECT_EQ(stormstat::ConfigOwner(config.payload), "stormlog/roof");
    // The node must directly follow the component: both searches have to land on the same slash,
    // the first one after "homeassistant/".
    EXPECT_EQ(config.topic.find("/roof/"), config.topic.find('/', 14)) << config.topic;
  }
}

// Two stations whose prefixes look alike once made ids must not share
// a device: the second would overwrite the first's retained configs.
TEST(MqttMessagesTest, NodeIdsOfDifferentPrefixesDiffer) {
  // Turning each slash into an underscore would make "stormlog/roof" and "stormlog_roof" the same
  // id. Rows with nullptr leave the exact id open and are held only to the character and
  // uniqueness checks.
  const struct {
    const char* prefix;
    const char* node;  // nullptr: any, but kept apart from the others
  } cases[] = {
      {"stormlog/roof", "stormlog_roof"},
      {"stormlog/station-2", "stormlog_station-2"},
      {"stormlog_roof", nullptr},
      {"stormlog/Roof", "stormlog_Roof"},
      {"stormlog/ROOF", "stormlog_ROOF"},
      {"stormlog/roof+1", nullptr},
      {"stormlog/roof 1", nullptr},
      {"stormlog//roof", nullptr},
      {"stormlog/roof/1", "stormlog_roof_1"},
      {"stormlog/roof_1", nullptr},
  };
  // Shared by all rows, so each id is compared with those of every row before it.
  std::set<std::string> nodes;
  for (const auto& c : cases) {
    const std::string node = stormstat::NodeId(c.prefix);
    if (c.node != nullptr) {
      EXPECT_EQ(node, c.node) << c.prefix;
    }
    EXPECT_EQ(node.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-"),
              std::string::npos)
        << node;
    // insert reports false in second when the id is already in the set, which is how a collision
    // shows.
    EXPECT_TRUE(nodes.insert(node).second) << c.prefix << " gives " << node << " again";
  }
}

}  // namespace
