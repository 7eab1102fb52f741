// The short tone that underlines a refused entry.
#pragma once

#include <cstdint>

namespace screenkit {

// A tone of `frequencyHz` for `durationMs` on the speaker; returns when it
// has ended. Below 19 Hz no tone, but the wait still takes place.
void Beep(uint16_t frequencyHz, uint16_t durationMs);

}  // namespace screenkit
