// The alert's voice: one line per change of state and one a minute during
// a storm on standard output for the journal, the programs of --on-alert
// and --on-clear run beside, and MQTT fed where asked for, all on the
// engine's news. --watch is the engine and this voice alone, until
// SIGTERM, SIGINT or SIGHUP; --serve takes the same voice beside its page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "stormstat/engine/engine.h"
#include "stormstat/front/alerts/hooks.h"
#include "stormstat/front/options.h"

namespace stormstat {

class MqttPublisher;

class AlertVoice : public LiveSubscriber {
 public:
  // The watch says when it starts and why it ends, and the bad lines it
  // meets; the station's web front says its own.
  enum class Role { Watch, Station };
  // Whether the options ask for anything beyond the journal's lines.
  static bool Wanted(const AlertOptions& options);
  // Null with `error` set for settings that cannot be used (a hook that
  // cannot run, an MQTT login or CA file refused).
  static std::unique_ptr<AlertVoice> Start(const AlertOptions& options, const LiveEngine& engine, Role role,
                                           std::string& error);
  ~AlertVoice() override;
  AlertVoice(const AlertVoice&) = delete;
  AlertVoice& operator=(const AlertVoice&) = delete;

  void Turned(const LiveNews& news) override;
  int64_t NextTurnIn(TrueMillis now) const override;
  // Hooks still running ended, MQTT told "offline"; the watch says why.
  void End(const LiveEngine::Ending& ending);

 private:
  AlertVoice(const AlertOptions& options, const LiveEngine& engine, Role role);
  void Greet(const LiveNews& news);

  AlertOptions options_;
  const LiveEngine& engine_;
  Role role_;
  HookRunner hooks_;
  std::unique_ptr<MqttPublisher> mqtt_;
  size_t messagesShown_ = 0;
  int64_t lastMinute_ = 0;
};

// The exit code: 0 after an ending signal, 2 for settings that cannot be
// used (a folder that is not there, a hook that cannot run, MQTT refused).
int RunWatch(const std::string& folder, const AlertOptions& options);

// The journal's line for a change, and the one of a minute in a storm.
std::string ChangeLine(const AlertChange& change, const AlertReport& report, const AlertSettings& settings);
std::string MinuteLine(const AlertReport& report);

}  // namespace stormstat
