// Input fields: a text and a 16-bit whole number, typed from scratch at a
// place on the screen. Both give back the key that ended the input: 13 Enter,
// 27 Esc, 9 Tab (number field only), or minus the second code of an
// extended key (F1 -59, F10 -68, ...).
#pragma once

#include <cstdint>

#include "platform/text.h"

namespace screenkit {

void ReadTextAt(int16_t column, int16_t row, int16_t width, lpt::TextView keyword, lpt::Text& text,
                int16_t& key);

void ReadIntAt(int16_t column, int16_t row, int16_t width, lpt::TextView keyword, int16_t& value,
               int16_t& key);

}  // namespace screenkit
