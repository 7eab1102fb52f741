// The fake's keyboard: keys a test pushes, each read once the virtual time
// has reached its moment, and the end of a run that waits for a key that
// will never come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::fake {

// Virtual time a key poll costs, so that busy loops make progress.
constexpr uint64_t kKeyPollMicros = 1;

// The run ends (as "script ended") once nothing more is scheduled and the
// program has waited this long for a key without one coming.
void SetIdleLimitMs(uint64_t ms);
// A key poll that finds nothing due jumps to the next scheduled moment (on
// by default), so waiting costs no real time. Off: each poll moves the clock
// by kKeyPollMicros only, for hardware that changes on its own (the bench's
// random storm).
void SetPollJumps(bool on);

// Keys arrive in order, each once the virtual time has reached its moment.
void PushKey(uint8_t code);                    // a plain character code
void PushExtended(uint8_t secondCode);         // 0 then the second code
void PushText(const std::string& asciiKeys);   // one key per character
void PushKeyAt(uint64_t atMicros, uint8_t code);
void PushExtendedAt(uint64_t atMicros, uint8_t secondCode);
// Keys not yet read by the program.
size_t PendingKeys();

}  // namespace platform::fake
