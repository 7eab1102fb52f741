// The alert's voice, a subscriber of the live engine: a journal line per
// change and per minute of a storm, the programs of --on-alert and
// --on-clear, MQTT, and the state kept over a restart, so that a start
// tells what happened while nothing ran (a storm begun or ended, the
// strikes logged meanwhile) and nothing twice. Every line goes out whole
// and stamped with the time it is told, so the journal reads in time
// order. --watch is the engine and this voice alone; --serve takes the
// same voice beside its page.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "stormstat/engine/engine.h"
#include "stormstat/front/alerts/hooks.h"
#include "stormstat/front/options.h"

namespace stormstat {

class MqttPublisher;

// The strikes logged while nothing ran that a start hands on at most:
// the outage limit of a connection's backlog.
constexpr size_t kStrikeBacklogAtStart = 1000;

// The journal's line for a change (stamped with the report's now), and
// the one of a minute in a storm. `atStart`: told at start for what
// happened while the watch was not running.
std::string ChangeLine(const AlertChange& change, const AlertReport& report, const AlertSettings& settings,
                       bool atStart = false);
std::string MinuteLine(const AlertReport& report);

class AlertVoice : public LiveSubscriber {
 public:
  // The watch says when it starts and why it ends, and the bad lines it
  // meets; the station's web front says its own.
  enum class Role { Watch, Station };
  // Whether the options ask for anything beyond the journal's lines.
  static bool Wanted(const AlertOptions& options);
  // Before the engine's first turn. Null with `error` set for settings
  // that cannot be used (a hook that cannot run, an MQTT login or CA file
  // refused).
  static std::unique_ptr<AlertVoice> Start(const AlertOptions& options, LiveEngine& engine, Role role,
                                           std::string& error);
  ~AlertVoice() override;
  AlertVoice(const AlertVoice&) = delete;
  AlertVoice& operator=(const AlertVoice&) = delete;

  void Turned(const LiveNews& news) override;
  int64_t NextTurnIn(TrueMillis now) const override;
  // Hooks still running ended, MQTT told "offline" and disconnected, the
  // state kept; the watch says why it ended.
  void End(const LiveEngine::Ending& ending);

 private:
  AlertVoice(const AlertOptions& options, const LiveEngine& engine, Role role);
  void Note(const std::string& text) const;
  void Greet(const LiveNews& news);
  void Announce(const AlertChange& change, const AlertReport& report, bool atStart);
  // The note of what the mark of a time in the autumn's repeated hour
  // means, after the first line of the day that shows one of `shown` so.
  void ExplainMarks(std::initializer_list<TrueMillis> shown);
  void HandOn(const AlertStrike& strike, bool late);
  void Keep(bool now);

  AlertOptions options_;
  const LiveEngine& engine_;
  Role role_;
  HookRunner hooks_;
  std::unique_ptr<MqttPublisher> mqtt_;
  size_t messagesShown_ = 0;
  int64_t lastMinute_ = 0;
  std::string statePath_;
  AlertTold told_;
  bool keptDirty_ = false;
  int64_t keptAt_ = 0;  // monotonic ms of the last write
  bool keepFailed_ = false;
  Date explained_{};
};

}  // namespace stormstat
