#include "platform/fake/keyboard.h"

#include <algorithm>
#include <deque>

#include "platform/fake/clock.h"
#include "platform/fake/machine.h"
#include "platform/keyboard.h"

namespace platform::fake {
namespace {

struct ScheduledKey {
  uint64_t at;
  uint8_t code;
};

struct Keyboard {
  std::deque<ScheduledKey> keys;
  uint64_t idleLimitMicros = 60'000'000;
  bool pollJumps = true;
  uint64_t lastKeyRead = 0;
};

Keyboard keyboard;

uint64_t NextDueMoment() {
  uint64_t next = NextActionTime();
  if (!keyboard.keys.empty()) next = std::min(next, keyboard.keys.front().at);
  return next;
}

bool KeyDue() { return !keyboard.keys.empty() && keyboard.keys.front().at <= Now(); }

// How long the program has waited: since the latest key it read or
// scheduled action that ran.
uint64_t IdleMicros() { return Now() - std::max(keyboard.lastKeyRead, LastActionMoment()); }

// Nothing is due: jump to the next scheduled moment, or end the run when
// nothing more will ever come.
void WaitForNextMoment() {
  const uint64_t next = NextDueMoment();
  if (next == UINT64_MAX) {
    Skip(keyboard.idleLimitMicros);
    EndScript();
  }
  if (next > Now()) Skip(next - Now());
}

void PushKeyCode(uint64_t at, uint8_t code) {
  // Keys keep their order: one cannot overtake an earlier one.
  if (!keyboard.keys.empty()) at = std::max(at, keyboard.keys.back().at);
  keyboard.keys.push_back(ScheduledKey{at, code});
}

uint64_t LastKeyTime() { return keyboard.keys.empty() ? Now() : keyboard.keys.back().at; }

}  // namespace

void ResetKeys() { keyboard = Keyboard{}; }

void SetIdleLimitMs(uint64_t ms) { keyboard.idleLimitMicros = ms * 1000; }
void SetPollJumps(bool on) { keyboard.pollJumps = on; }

void PushKey(uint8_t code) { PushKeyCode(LastKeyTime(), code); }
void PushExtended(uint8_t secondCode) {
  PushKeyCode(LastKeyTime(), 0);
  PushKeyCode(LastKeyTime(), secondCode);
}
void PushText(const std::string& asciiKeys) {
  for (char c : asciiKeys) PushKey(static_cast<uint8_t>(c));
}
void PushKeyAt(uint64_t atMicros, uint8_t code) { PushKeyCode(atMicros, code); }
void PushExtendedAt(uint64_t atMicros, uint8_t secondCode) {
  PushKeyCode(atMicros, 0);
  PushKeyCode(atMicros, secondCode);
}
size_t PendingKeys() { return keyboard.keys.size(); }

}  // namespace platform::fake

namespace platform {

using platform::fake::keyboard;

bool KeyPressed() {
  platform::fake::Advance(platform::fake::kKeyPollMicros);
  if (platform::fake::KeyDue()) return true;
  if (keyboard.pollJumps) {
    platform::fake::WaitForNextMoment();
    return platform::fake::KeyDue();
  }
  if (platform::fake::NextDueMoment() == UINT64_MAX && platform::fake::IdleMicros() > keyboard.idleLimitMicros) platform::fake::EndScript();
  return false;
}

uint8_t ReadKey() {
  while (!platform::fake::KeyDue()) platform::fake::WaitForNextMoment();
  const uint8_t code = keyboard.keys.front().code;
  keyboard.keys.pop_front();
  keyboard.lastKeyRead = platform::fake::Now();
  return code;
}

void WaitUntilKeyPressed() {
  while (!KeyPressed()) {
  }
}

// Virtual time runs on to the key, or to the end of the delay; as for a
// poll, the run ends there when no key will ever come.
bool KeyPressedWithin(uint16_t milliseconds) {
  const uint64_t end = platform::fake::Now() + uint64_t{milliseconds} * 1000;
  while (!platform::fake::KeyDue() && platform::fake::Now() < end) {
    const uint64_t next = std::max(std::min(platform::fake::NextDueMoment(), end), platform::fake::Now() + 1);
    platform::fake::Advance(next - platform::fake::Now());
  }
  if (platform::fake::KeyDue()) return true;
  if (platform::fake::NextDueMoment() == UINT64_MAX &&
      (keyboard.pollJumps || platform::fake::IdleMicros() > keyboard.idleLimitMicros)) {
    platform::fake::Advance(keyboard.pollJumps ? keyboard.idleLimitMicros : 0);
    platform::fake::EndScript();
  }
  return false;
}

// Polls jump to the next happening already: a rest would change nothing.
bool KeyPressedAfterRest(uint16_t) { return KeyPressed(); }

}  // namespace platform
