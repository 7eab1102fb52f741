#include "stormstat/front/alerts/voice.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <utility>

#include "platform/posix/journal.h"
#include "stormstat/front/alerts/keptstate.h"
#include "stormstat/lib/truetime.h"
#if LPT_HAVE_MOSQUITTO
#include "stormstat/front/alerts/mqtt.h"
#else
namespace stormstat {
class MqttPublisher {};  // never made: a build without MQTT refuses --mqtt
}  // namespace stormstat
#endif

namespace stormstat {
namespace {

// The kept state follows the strikes handed on at most this often; a
// change of state is kept at once.
constexpr int64_t kKeepEvery = 5'000;  // ms
// How long a start with nothing kept waits for the broker's retained
// state.
constexpr int64_t kRetainedStateWait = 3'000;  // ms
// While a hook has output to give, a turn at least this often reads it.
constexpr int64_t kHookOutputTurn = 50;  // ms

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

// The local clock time of `at`, hh:mm:ss, marked as the reports mark it
// where it is of the second pass of the hour the autumn change repeats.
std::string ClockOf(TrueMillis at) {
  return IsoWithOffset(at).substr(11, 8) + (InSecondPass(at) ? kSecondPassMark : "");
}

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

// The program a change runs: a storm's warning, and the all-clear of a
// storm, also one whose end came as a new day while nothing ran.
const std::string& HookOf(const AlertChange& change, const AlertOptions& options) {
  static const std::string none;
  if (change.to == AlertState::Storm) return options.onAlert;
  if (change.to == AlertState::AllClear) return options.onClear;
  return change.from == AlertState::Storm ? options.onClear : none;
}

}  // namespace

std::string ChangeLine(const AlertChange& change, const AlertReport& report, const AlertSettings& settings,
                       bool atStart) {
  std::string line = IsoWithOffset(report.now) + " " + std::string(AlertStateName(change.to)) + ": ";
  switch (change.to) {
    case AlertState::Storm:
      line += "a storm has begun: " + Plural(report.last10Minutes, "strike", "strikes") +
              " in the last 10 minutes, " + Plural(report.lastHour, "strike", "strikes") + " in the last hour";
      if (settings.strikes > 1) line += " (the alert: " + std::to_string(settings.strikes) + " within " +
                                        DurationText(settings.window) + ")";
      if (atStart) line += "; it began at " + ClockOf(change.at) + ", while the watch was not running";
      break;
    case AlertState::AllClear:
      line += "no strike for " + DurationText(settings.clearAfter);
      line += " since " + ClockOf(change.at - settings.clearAfter);
      line += "; " + Plural(report.today, "strike", "strikes") + " today";
      if (report.strongest >= 0) line += ", the storm's strongest " + std::to_string(report.strongest);
      if (atStart) line += "; it came while the watch was not running";
      break;
    case AlertState::Quiet:
      line += "a new day";
      if (atStart && change.from == AlertState::Storm) line += "; the storm ended while the watch was not running";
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

namespace {

using platform::posix::journal::Priority;

// Under systemd the journal's priority comes with the line: a storm and its
// all-clear are notices, a watch that failed an error.
void Say(const std::string& line, Priority priority = Priority::kInfo) {
  std::cout << platform::posix::journal::Prefix(stdout, priority) << line << '\n';
  std::cout.flush();
}

}  // namespace

bool AlertVoice::Wanted(const AlertOptions& options) {
  return !options.onAlert.empty() || !options.onClear.empty() || !options.mqtt.host.empty();
}

AlertVoice::AlertVoice(const AlertOptions& options, const LiveEngine& engine, Role role)
    : options_(options),
      engine_(engine),
      role_(role),
      hooks_([this](const std::string& line) { Note(line); }, MonotonicMillis) {}

AlertVoice::~AlertVoice() = default;

std::unique_ptr<AlertVoice> AlertVoice::Start(const AlertOptions& given, LiveEngine& engine, Role role,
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
    std::string why;
    if (!hook->empty() && !CheckHookProgram(*hook, why)) {
      error = (hook == &options.onAlert ? "--on-alert " : "--on-clear ") + why;
      return nullptr;
    }
  }
  std::unique_ptr<AlertVoice> voice(new AlertVoice(options, engine, role));
#if LPT_HAVE_MOSQUITTO
  if (!options.mqtt.host.empty()) {
    const AlertVoice* raw = voice.get();
    voice->mqtt_ = MqttPublisher::Start(options.mqtt, [raw](const std::string& line) { raw->Note(line); }, error);
    if (!voice->mqtt_) return nullptr;
  }
#else
  if (!options.mqtt.host.empty()) {
    error = "this stormstat was built without MQTT (libmosquitto was missing)";
    return nullptr;
  }
#endif
  voice->statePath_ =
      KeptStatePath(AlertStateFolder(), engine.Folder(), options.mqtt.host.empty() ? "" : options.mqtt.topic);
  std::string why;
  // Nothing kept (a first start, no state folder): nothing was told, and
  // a storm under way is warned of.
  const bool kept = !voice->statePath_.empty() && ReadKeptState(voice->statePath_, engine.Folder(), voice->told_, why);
  if (!why.empty()) voice->Note(why);
#if LPT_HAVE_MOSQUITTO
  // Nothing kept here (a new state folder, none at all): what the broker
  // keeps retained is what was announced last.
  AlertState retained = AlertState::Quiet;
  if (!kept && voice->mqtt_ && voice->mqtt_->RetainedState(kRetainedStateWait, retained)) {
    voice->told_.state = retained;
    voice->Note("mqtt: nothing kept of the last run here; the broker's retained state " +
                std::string(AlertStateName(retained)) + " taken as the last told");
  }
#else
  (void)kept;
#endif
  engine.ResumeAlert(voice->told_, kStrikeBacklogAtStart);
  return voice;
}

void AlertVoice::Note(const std::string& text) const { Say(IsoWithOffset(TrueNow()) + " " + text); }

void AlertVoice::ExplainMarks(std::initializer_list<TrueMillis> shown) {
  for (const TrueMillis at : shown) {
    if (!InSecondPass(at)) continue;
    const Date date = LocalOf(at).date;
    if (date == explained_) continue;
    // Once a day is enough: the lines of a watch are read together.
    explained_ = date;
    Note(SecondPassNote(date));
  }
}

void AlertVoice::Announce(const AlertChange& change, const AlertReport& report, bool atStart) {
  const bool told = change.to == AlertState::Storm || change.to == AlertState::AllClear;
  Say(ChangeLine(change, report, options_.settings, atStart), told ? Priority::kNotice : Priority::kInfo);
  if (change.to == AlertState::Storm && atStart) ExplainMarks({change.at});
  if (change.to == AlertState::AllClear) ExplainMarks({change.at - options_.settings.clearAfter});
  const std::string& hook = HookOf(change, options_);
  if (!hook.empty()) hooks_.Start(hook, HookVariables(change.to, report));
  told_.state = change.to;
  Keep(true);
}

void AlertVoice::HandOn(const AlertStrike& strike, bool late) {
#if LPT_HAVE_MOSQUITTO
  if (mqtt_) mqtt_->Strike(strike, late);
#else
  (void)late;
#endif
  if (strike.at > told_.lastStrike) {
    told_.lastStrike = strike.at;
    keptDirty_ = true;
  }
}

void AlertVoice::Keep(bool now) {
  if (now) keptDirty_ = true;
  if (statePath_.empty() || !keptDirty_) return;
  const int64_t monotonic = MonotonicMillis();
  if (!now && monotonic - keptAt_ < kKeepEvery) return;
  std::string error;
  if (WriteKeptState(statePath_, engine_.Folder(), told_, error)) {
    keepFailed_ = false;
  } else if (!keepFailed_) {
    // Said once: the alert goes on, a restart may tell a change again.
    Note("the alert's state is not kept: " + error);
    keepFailed_ = true;
  }
  keptDirty_ = false;
  keptAt_ = monotonic;
}

void AlertVoice::Greet(const LiveNews& news) {
  const AlertReport& report = news.report;
  lastMinute_ = news.now / kMinuteMillis;
  if (role_ == Role::Watch) {
    const AlertSettings& settings = options_.settings;
    std::string line = "watching " + engine_.Folder() + ": " + std::string(AlertStateName(report.state));
    const TrueMillis since = engine_.Alert().Machine().Since();
    if (since != 0) line += " since " + ClockOf(since);
    if (report.allClearIn >= 0) line += ", all clear in " + CountdownText(report.allClearIn);
    line += "; a storm is " + Plural(static_cast<uint64_t>(settings.strikes), "strike", "strikes") + " within " +
            DurationText(settings.window) + ", all clear after " + DurationText(settings.clearAfter) + " without";
    Note(line);
    if (since != 0) ExplainMarks({since});
  }
  for (const AlertChange& change : news.changes) Announce(change, report, true);
  if (mqtt_ && (!news.late.empty() || news.lateLeftOut > 0)) {
    Note(Plural(news.late.size(), "strike", "strikes") + " logged while the watch was not running go to MQTT as late" +
         (news.lateLeftOut > 0 ? " (" + std::to_string(news.lateLeftOut) + " older ones left out, at most " +
                                     std::to_string(kStrikeBacklogAtStart) + " are sent)"
                               : ""));
  }
  for (const AlertStrike& strike : news.late) HandOn(strike, true);
  // What the files hold now is told (or, on a first start, taken as such):
  // the next start's late strikes are those after it.
  told_.lastStrike = std::max(told_.lastStrike, news.now);
  if (report.anyStrike) told_.lastStrike = std::max(told_.lastStrike, report.lastStrike);
  Keep(true);
#if LPT_HAVE_MOSQUITTO
  if (mqtt_) mqtt_->Publish(report, {});
#endif
}

void AlertVoice::Turned(const LiveNews& news) {
  if (news.first) {
    Greet(news);
  } else {
    if (role_ == Role::Watch) {
      const std::string messages = engine_.Follower().Messages();
      if (messages.size() > messagesShown_) {
        std::cerr << messages.substr(messagesShown_);
        std::cerr.flush();
        messagesShown_ = messages.size();
      }
    }
    const AlertReport& report = news.report;
    for (const AlertChange& change : news.changes) Announce(change, report, false);
    const bool minutePassed = news.now / kMinuteMillis != lastMinute_;
    if (minutePassed) {
      lastMinute_ = news.now / kMinuteMillis;
      if (report.state == AlertState::Storm && news.changes.empty()) {
        Say(MinuteLine(report));
        if (report.anyStrike) ExplainMarks({report.lastStrike});
      }
    }
    for (const AlertStrike& strike : news.strikes) HandOn(strike, false);
#if LPT_HAVE_MOSQUITTO
    if (mqtt_ && (!news.changes.empty() || minutePassed || !news.strikes.empty())) {
      mqtt_->Publish(report, news.changes);
    }
#endif
    Keep(false);
  }
#if LPT_HAVE_MOSQUITTO
  if (mqtt_) mqtt_->Tend(news.report);
#endif
  hooks_.Tend();
}

int64_t AlertVoice::NextTurnIn(TrueMillis) const {
  // A hook's time limit falls due between the seconds; its output is read
  // often while it has any to give, so that it never waits on a full pipe
  // for long.
  int64_t due = hooks_.NextDue();
  if (!hooks_.OutputFds().empty()) due = due < 0 ? kHookOutputTurn : std::min(due, kHookOutputTurn);
  return due < 0 ? -1 : due + 1;
}

void AlertVoice::End(const LiveEngine::Ending& ending) {
  hooks_.EndAll();
  if (role_ == Role::Watch) {
    const char* name = ending.signal != 0 ? sigabbrev_np(ending.signal) : nullptr;
    Say(IsoWithOffset(TrueNow()) + " watch ended: " +
            (ending.failure.empty() ? "signal " + std::string(name != nullptr ? name : "?") : ending.failure),
        ending.failure.empty() ? Priority::kInfo : Priority::kError);
  }
#if LPT_HAVE_MOSQUITTO
  if (mqtt_) mqtt_->Stop();
#endif
  Keep(true);
}

}  // namespace stormstat
