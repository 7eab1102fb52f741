// Frames of box-drawing characters round the screen and its panels.
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace screenkit {

constexpr uint8_t kDoubleLines = 1;
constexpr uint8_t kSingleLines = 0;

// Draws only the border, corners clamped to the screen and put in order.
void DrawFrame(int16_t left, int16_t top, int16_t right, int16_t bottom, lpt::TextView keyword, uint8_t kind);

}  // namespace screenkit
