// Frames of box-drawing characters round the screen and its panels, and the
// short tone that underlines a refused entry.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace screenkit {

constexpr uint8_t kDoubleLines = 1;
constexpr uint8_t kSingleLines = 0;

// Draws only the border, corners clamped to the screen and put in order.
void DrawFrame(int16_t left, int16_t top, int16_t right, int16_t bottom, lpt::TextView keyword, uint8_t kind);

// A tone of `frequencyHz` for `durationMs` on the speaker; returns when it
// has ended. Below 19 Hz no tone, but the wait still takes place.
void Beep(uint16_t frequencyHz, uint16_t durationMs);

}  // namespace screenkit
