#include "stormstat/front/watch.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <memory>

#include "stormstat/lib/clock.h"
#include "stormstat/lib/sources.h"
#include "stormstat/lib/truetime.h"
#if LPT_HAVE_MOSQUITTO
#include "stormstat/front/alerts/mqtt.h"
#endif

namespace stormstat {
#if !LPT_HAVE_MOSQUITTO
class MqttPublisher {};  // never made without libmosquitto
#endif
namespace {

// m:ss, or h:mm:ss from an hour on.
std::string CountdownText(int64_t seconds) {
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  }
  return text;
}

// The local clock time of `at`, hh:mm:ss.
std::string ClockOf(TrueMillis at) { return IsoWithOffset(at).substr(11, 8); }

std::string Plural(uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The login systemd hands the service as the credential mqtt-login, when
// there is one: a file only this service can read.
std::string CredentialLogin() {
  const char* folder = getenv("CREDENTIALS_DIRECTORY");
  if (folder == nullptr || folder[0] != '/') return "";
  const std::string path = std::string(folder) + "/mqtt-login";
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? path : "";
}

void Say(const std::string& line) {
  std::cout << line << '\n';
  std::cout.flush();
}

}  // namespace

std::string ChangeLine(const AlertChange& change, const AlertReport& report, const AlertSettings& settings) {
  std::string line = IsoWithOffset(change.at) + " " + std::string(AlertStateName(change.to)) + ": ";
  switch (change.to) {
    case AlertState::Storm:
      line += "a storm has begun: " + Plural(report.last10Minutes, "strike", "strikes") +
              " in the last 10 minutes, " + Plural(report.lastHour, "strike", "strikes") + " in the last hour";
      if (settings.strikes > 1) line += " (the alert: " + std::to_string(settings.strikes) + " within " +
                                        DurationText(settings.window) + ")";
      break;
    case AlertState::AllClear:
      line += "no strike for " + DurationText(settings.clearAfter);
      line += " since " + ClockOf(change.at - settings.clearAfter);
      line += "; " + Plural(report.today, "strike", "strikes") + " today";
      if (report.strongest >= 0) line += ", the storm's strongest " + std::to_string(report.strongest);
      break;
    case AlertState::Quiet:
      line += "a new day";
      break;
  }
  return line;
}

std::string MinuteLine(const AlertReport& report) {
  std::string line = IsoWithOffset(report.now) + " " + std::string(AlertStateName(report.state)) +
                     ": last minute " + std::to_string(report.lastMinute) + ", last 10 minutes " +
                     std::to_string(report.last10Minutes) + ", last hour " + std::to_string(report.lastHour) +
                     ", today " + std::to_string(report.today);
  if (report.anyStrike) {
    line += "; last strike " + ClockOf(report.lastStrike) + " strength " + std::to_string(report.lastStrength);
  }
  if (report.allClearIn >= 0) line += "; all clear in " + CountdownText(report.allClearIn);
  return line;
}

bool AlertVoice::Wanted(const AlertOptions& options) {
  return !options.onAlert.empty() || !options.onClear.empty() || !options.mqtt.host.empty();
}

AlertVoice::AlertVoice(const AlertOptions& options, const LiveEngine& engine, Role role)
    : options_(options),
      engine_(engine),
      role_(role),
      hooks_([](const std::string& line) { Say(IsoWithOffset(TrueNow()) + " " + line); }, MonotonicMillis) {}

AlertVoice::~AlertVoice() = default;

std::unique_ptr<AlertVoice> AlertVoice::Start(const AlertOptions& given, const LiveEngine& engine, Role role,
                                              std::string& error) {
  // Whatever capability an override gives the service, the programs run
  // for the alert get none of it.
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  AlertOptions options = given;
  if (!options.mqtt.host.empty() && options.mqtt.auth.empty()) {
    options.mqtt.auth = CredentialLogin();
    options.mqtt.authFromSystemd = !options.mqtt.auth.empty();
  }
  for (const std::string* hook : {&options.onAlert, &options.onClear}) {
    if (!hook->empty() && !CheckHookProgram(*hook, error)) {
      error = (hook == &options.onAlert ? "--on-alert " : "--on-clear ") + error;
      return nullptr;
    }
  }
  std::unique_ptr<AlertVoice> voice(new AlertVoice(options, engine, role));
#if LPT_HAVE_MOSQUITTO
  if (!options.mqtt.host.empty()) {
    voice->mqtt_ = MqttPublisher::Start(
        options.mqtt, [](const std::string& line) { Say(IsoWithOffset(TrueNow()) + " " + line); }, error);
    if (!voice->mqtt_) return nullptr;
  }
#else
  if (!options.mqtt.host.empty()) {
    error = "this stormstat was built without MQTT (libmosquitto was missing)";
    return nullptr;
  }
#endif
  return voice;
}

void AlertVoice::Greet(const LiveNews& news) {
  const AlertReport& report = news.report;
  lastMinute_ = news.now / kMinuteMillis;
  if (role_ == Role::Watch) {
    const AlertSettings& settings = options_.settings;
    std::string line = IsoWithOffset(news.now) + " watching " + engine_.Folder() + ": " +
                       std::string(AlertStateName(report.state));
    if (engine_.Alert().Machine().Since() != 0) line += " since " + ClockOf(engine_.Alert().Machine().Since());
    if (report.allClearIn >= 0) line += ", all clear in " + CountdownText(report.allClearIn);
    line += "; a storm is " + Plural(static_cast<uint64_t>(settings.strikes), "strike", "strikes") + " within " +
            DurationText(settings.window) + ", all clear after " + DurationText(settings.clearAfter) + " without";
    Say(line);
  }
#if LPT_HAVE_MOSQUITTO
  if (mqtt_) mqtt_->Publish(report, {});
#endif
}

void AlertVoice::Turned(const LiveNews& news) {
  if (news.first) {
    Greet(news);
    return;
  }
  if (role_ == Role::Watch) {
    const std::string messages = engine_.Follower().Messages();
    if (messages.size() > messagesShown_) {
      std::cerr << messages.substr(messagesShown_);
      std::cerr.flush();
      messagesShown_ = messages.size();
    }
  }
  const AlertReport& report = news.report;
  for (const AlertChange& change : news.changes) {
    Say(ChangeLine(change, report, options_.settings));
    const std::string& hook = change.to == AlertState::Storm      ? options_.onAlert
                              : change.to == AlertState::AllClear ? options_.onClear
                                                                  : std::string();
    if (!hook.empty()) hooks_.Start(hook, HookVariables(change.to, report));
  }
  const bool minutePassed = news.now / kMinuteMillis != lastMinute_;
  if (minutePassed) {
    lastMinute_ = news.now / kMinuteMillis;
    if (report.state == AlertState::Storm && news.changes.empty()) Say(MinuteLine(report));
  }
#if LPT_HAVE_MOSQUITTO
  if (mqtt_) {
    for (const AlertStrike& strike : news.strikes) mqtt_->Strike(strike);
    if (!news.changes.empty() || minutePassed || !news.strikes.empty()) mqtt_->Publish(report, news.changes);
    mqtt_->Tend(report);
  }
#endif
  hooks_.Tend();
}

int64_t AlertVoice::NextTurnIn(TrueMillis) const {
  // A hook's time limit falls due between the seconds.
  const int64_t due = hooks_.NextDue();
  return due < 0 ? -1 : due + 1;
}

void AlertVoice::End(const LiveEngine::Ending& ending) {
  hooks_.EndAll();
  if (role_ == Role::Watch) {
    const char* name = ending.signal != 0 ? sigabbrev_np(ending.signal) : nullptr;
    Say(IsoWithOffset(TrueNow()) + " watch ended: " +
        (ending.failure.empty() ? "signal " + std::string(name != nullptr ? name : "?") : ending.failure));
  }
#if LPT_HAVE_MOSQUITTO
  if (mqtt_) mqtt_->Stop();
#endif
}

int RunWatch(const std::string& folder, const AlertOptions& options) {
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) {
    std::cerr << "stormstat: " << folder << ": " << ErrorText(errno) << '\n';
    return 2;
  }
  if (!S_ISDIR(info.st_mode)) {
    std::cerr << "stormstat: " << folder << ": not a folder (--watch watches the folder of the day files)\n";
    return 2;
  }
  LiveEngine engine(folder, options.settings);
  // SIGCHLD wakes the loop to reap a hook that ended.
  if (!engine.CatchSignals({SIGINT, SIGTERM, SIGHUP}, {SIGCHLD})) {
    std::cerr << "stormstat: " << ErrorText(errno) << '\n';
    return 2;
  }
  std::string error;
  const std::unique_ptr<AlertVoice> voice = AlertVoice::Start(options, engine, AlertVoice::Role::Watch, error);
  if (!voice) {
    std::cerr << "stormstat: " << error << '\n';
    return 2;
  }
  engine.Subscribe(*voice);
  const LiveEngine::Ending ending = engine.Run();
  voice->End(ending);
  return ending.failure.empty() ? 0 : 2;
}

}  // namespace stormstat
