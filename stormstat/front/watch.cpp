#include "stormstat/front/watch.h"

#include <fcntl.h>
#include <poll.h>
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
#include "stormstat/engine/folderwatch.h"
#include "stormstat/front/alerts/hooks.h"
#include "stormstat/lib/sources.h"
#include "stormstat/engine/stormalert.h"
#include "stormstat/lib/truetime.h"
#if LPT_HAVE_MOSQUITTO
#include "stormstat/front/alerts/mqtt.h"
#endif

namespace stormstat {
namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};
int WatchSignalPipe[2] = {-1, -1};

extern "C" void OnWatchSignal(int signal) {
  const int saved = errno;
  const char code = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t ignored = write(WatchSignalPipe[1], &code, 1);
  errno = saved;
}

bool CatchSignals() {
  if (WatchSignalPipe[0] < 0 && pipe2(WatchSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnWatchSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kEndSignals) sigaction(signal, &action, nullptr);
  sigaction(SIGCHLD, &action, nullptr);
  // A broker or a journal that goes away is an error of a write, not death.
  signal(SIGPIPE, SIG_IGN);
  return true;
}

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

int RunWatch(const std::string& folder, const AlertOptions& given) {
  // Whatever capability an override gives the service, the programs run
  // for the alert get none of it.
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  AlertOptions options = given;
  if (!options.mqtt.host.empty() && options.mqtt.auth.empty()) {
    options.mqtt.auth = CredentialLogin();
    options.mqtt.authFromSystemd = !options.mqtt.auth.empty();
  }
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) {
    std::cerr << "stormstat: " << folder << ": " << ErrorText(errno) << '\n';
    return 2;
  }
  if (!S_ISDIR(info.st_mode)) {
    std::cerr << "stormstat: " << folder << ": not a folder (--watch watches the folder of the day files)\n";
    return 2;
  }
  for (const std::string* hook : {&options.onAlert, &options.onClear}) {
    std::string error;
    if (!hook->empty() && !CheckHookProgram(*hook, error)) {
      std::cerr << "stormstat: " << (hook == &options.onAlert ? "--on-alert " : "--on-clear ") << error << '\n';
      return 2;
    }
  }
  if (!CatchSignals()) {
    std::cerr << "stormstat: " << ErrorText(errno) << '\n';
    return 2;
  }
#if LPT_HAVE_MOSQUITTO
  std::unique_ptr<MqttPublisher> mqtt;
  if (!options.mqtt.host.empty()) {
    std::string error;
    mqtt = MqttPublisher::Start(options.mqtt, [](const std::string& line) { Say(IsoWithOffset(TrueNow()) + " " + line); },
                                error);
    if (!mqtt) {
      std::cerr << "stormstat: " << error << '\n';
      return 2;
    }
  }
#else
  if (!options.mqtt.host.empty()) {
    std::cerr << "stormstat: this stormstat was built without MQTT (libmosquitto was missing)\n";
    return 2;
  }
#endif

  const int watch = WatchFolder(folder);
  DayFollower follower(folder);
  StormAlert alert(follower, options.settings);
  HookRunner hooks([](const std::string& line) { Say(IsoWithOffset(TrueNow()) + " " + line); }, MonotonicMillis);

  TrueMillis now = TrueNow();
  follower.Update(now);
  alert.Update(now);
  {
    const AlertReport report = alert.Report(now);
    std::string line = IsoWithOffset(now) + " watching " + folder + ": " + std::string(AlertStateName(report.state));
    if (alert.Machine().Since() != 0) line += " since " + ClockOf(alert.Machine().Since());
    if (report.allClearIn >= 0) line += ", all clear in " + CountdownText(report.allClearIn);
    line += "; a storm is " + Plural(static_cast<uint64_t>(options.settings.strikes), "strike", "strikes") +
            " within " + DurationText(options.settings.window) + ", all clear after " +
            DurationText(options.settings.clearAfter) + " without";
    Say(line);
#if LPT_HAVE_MOSQUITTO
    if (mqtt) mqtt->Publish(report, {});
#endif
  }
  size_t messagesShown = 0;
  int64_t lastMinute = now / kMinuteMillis;
  int endSignal = 0;
  std::string failure;
  while (endSignal == 0) {
    now = TrueNow();
    follower.Update(now);
    const StormAlert::News news = alert.Update(now);
    const std::string messages = follower.Messages();
    if (messages.size() > messagesShown) {
      std::cerr << messages.substr(messagesShown);
      std::cerr.flush();
      messagesShown = messages.size();
    }
    const AlertReport report = alert.Report(now);
    for (const AlertChange& change : news.changes) {
      Say(ChangeLine(change, report, options.settings));
      const std::string& hook = change.to == AlertState::Storm      ? options.onAlert
                                : change.to == AlertState::AllClear ? options.onClear
                                                                    : std::string();
      if (!hook.empty()) hooks.Start(hook, HookVariables(change.to, report));
    }
    const bool minutePassed = now / kMinuteMillis != lastMinute;
    if (minutePassed) {
      lastMinute = now / kMinuteMillis;
      if (report.state == AlertState::Storm && news.changes.empty()) Say(MinuteLine(report));
    }
#if LPT_HAVE_MOSQUITTO
    if (mqtt) {
      for (const AlertStrike& strike : news.strikes) mqtt->Strike(strike);
      if (!news.changes.empty() || minutePassed || !news.strikes.empty()) {
        mqtt->Publish(report, news.changes);
      }
      mqtt->Tend(report);
    }
#endif
    hooks.Tend();

    // Until the next whole second of true time, or a hook's time limit.
    int64_t wait = 1000 - now % 1000 + 2;
    const int64_t hookDue = hooks.NextDue();
    if (hookDue >= 0) wait = std::min(wait, hookDue + 1);
    pollfd fds[2] = {{WatchSignalPipe[0], POLLIN, 0}, {watch, POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(std::max<int64_t>(wait, 1))) < 0 && errno != EINTR) {
      failure = ErrorText(errno);
      break;
    }
    if (fds[0].revents & POLLIN) {
      char code = 0;
      while (read(WatchSignalPipe[0], &code, 1) == 1) {
        if (code != SIGCHLD) endSignal = code;
      }
    }
    if (fds[1].revents & POLLIN) DrainFolderEvents(watch);
  }
  hooks.EndAll();
  const char* name = endSignal != 0 ? sigabbrev_np(endSignal) : nullptr;
  Say(IsoWithOffset(TrueNow()) + " watch ended: " +
      (failure.empty() ? "signal " + std::string(name != nullptr ? name : "?") : failure));
#if LPT_HAVE_MOSQUITTO
  if (mqtt) mqtt->Stop();
#endif
  if (watch >= 0) close(watch);
  return failure.empty() ? 0 : 2;
}

}  // namespace stormstat
