// Keys read whole: the character code, or minus the second code of a key
// that the keyboard gives as 0 and a second code, so nothing of an extended
// key is left behind for the next read.
#pragma once

#include <cstdint>

namespace screenkit {

constexpr int16_t kKeyCodeF1 = -59;
constexpr int16_t kKeyCodeF3 = -61;
constexpr int16_t kKeyCodeF5 = -63;
constexpr int16_t kKeyCodeF10 = -68;

// Waits for a key and reads it whole.
int16_t ReadKeyCode();

// Waits until a key is waiting; reads nothing.
void WaitForKey();

}  // namespace screenkit
