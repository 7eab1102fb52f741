// The keyboard as the PC BIOS gives it: one byte a read, and an extended key
// (function keys, cursor keys) as a 0 followed by its second code.
#pragma once

#include <cstdint>

namespace platform {

// Second codes of the extended keys the programs name.
constexpr uint8_t kKeyF1 = 59;
constexpr uint8_t kKeyF2 = 60;
constexpr uint8_t kKeyF3 = 61;
constexpr uint8_t kKeyF4 = 62;
constexpr uint8_t kKeyF5 = 63;
constexpr uint8_t kKeyF6 = 64;
constexpr uint8_t kKeyF7 = 65;
constexpr uint8_t kKeyF8 = 66;
constexpr uint8_t kKeyF9 = 67;
constexpr uint8_t kKeyF10 = 68;
constexpr uint8_t kKeyHome = 71;
constexpr uint8_t kKeyUp = 72;
constexpr uint8_t kKeyPageUp = 73;
constexpr uint8_t kKeyLeft = 75;
constexpr uint8_t kKeyRight = 77;
constexpr uint8_t kKeyEnd = 79;
constexpr uint8_t kKeyDown = 80;
constexpr uint8_t kKeyPageDown = 81;
constexpr uint8_t kKeyInsert = 82;
constexpr uint8_t kKeyDelete = 83;

constexpr uint8_t kKeyBackspace = 8;
constexpr uint8_t kKeyTab = 9;
constexpr uint8_t kKeyEnter = 13;
constexpr uint8_t kKeyEsc = 27;

// True when a key (or the second code of an extended key) is waiting. Cheap
// enough to be called on every pass of a poll loop. Brings the screen up to
// date first where the console buffers it.
bool KeyPressed();

// Waits for a key and gives its character code, or 0; after a 0 the next
// call gives the second code at once. Brings the screen up to date first.
uint8_t ReadKey();

// Waits until a key is waiting and reads nothing: the wait of a loop that
// watches nothing meanwhile. Brings the screen up to date first. On a
// terminal the wait sleeps in the kernel; on DOS it polls.
void WaitUntilKeyPressed();

// Waits `milliseconds`, or less when a key comes first, and tells whether a
// key is waiting: a delay that a key cuts short. Brings the screen up to
// date first. On DOS the whole delay runs and the key is looked at after it.
bool KeyPressedWithin(uint16_t milliseconds);

// "Key waiting?" for a poll loop that only shows what it reads: where
// waiting costs no processor time (a terminal), it first rests so that the
// calls come every `microseconds` on average (a late wake shortens the next
// rest), unless a key comes sooner. On DOS it does not rest.
bool KeyPressedAfterRest(uint16_t microseconds);

}  // namespace platform
